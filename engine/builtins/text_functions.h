// Built-ins that cut, search, trim and re-case texts and report a value's
// type, length and scale, hash a name and look up an error text.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

ValueRecord* builtin_substr(ValueListNode* args);
ValueRecord* builtin_locate(ValueListNode* args);
ValueRecord* builtin_left(ValueListNode* args);
ValueRecord* builtin_right(ValueListNode* args);
ValueRecord* builtin_trim(ValueListNode* args);
ValueRecord* builtin_ltrim(ValueListNode* args);
ValueRecord* builtin_rtrim(ValueListNode* args);
ValueRecord* builtin_tolower(ValueListNode* args);
ValueRecord* builtin_toupper(ValueListNode* args);
ValueRecord* builtin_typeof(ValueListNode* args);
ValueRecord* builtin_len(ValueListNode* args);
ValueRecord* builtin_scale(ValueListNode* args);
ValueRecord* builtin_hash(ValueListNode* args);
ValueRecord* builtin_errorstring(ValueListNode* args);

// $len of one value as builtin_len gives it (NULL has length 0).
std::uint32_t value_length_of(const ValueRecord* v);
// A text that substr_of_text takes: CHAR or VARCHAR, not NULL.
inline bool substr_text_in_place(const ValueRecord* s) {
  return !s->is_null() && (s->storage() == SC_VARCHAR || s->storage() == SC_CHAR);
}
// $substr (s, n [, m]) of a text that substr_text_in_place takes, read in
// place without an argument list or a padded copy of s; with as_varchar,
// the VARCHAR that converting it (bytes not as hex) gives. Null when memory
// ran out (raised).
ValueRecord* substr_of_text(const ValueRecord* s, std::int32_t n, bool has_m, std::int32_t m, bool as_varchar);

}  // namespace brenvox
