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

}  // namespace brenvox
