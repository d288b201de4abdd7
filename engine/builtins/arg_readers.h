// The calling convention of built-in functions and the argument readers
// they share. A function receives its arguments as a value list in source
// order (null for none), owns it and frees it with every value that is not
// shared; it returns a new value, or null when it has no result or raised an
// error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/values/value_lifetime.h"

namespace brenvox {

using BuiltinFn = ValueRecord* (*)(ValueListNode* args);

// Frees the argument list when the function returns.
class ArgList {
 public:
  explicit ArgList(ValueListNode* list) : list_(list) {}
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;
  ~ArgList() { value_list_free(list_); }
  ValueListNode* first() const { return list_; }
  // The n-th node (0-based), or null.
  ValueListNode* at(std::size_t n) const;
  std::size_t count() const;
  // 1 when the count is within [least, most]; otherwise -10018 is raised.
  int expect(std::size_t least, std::size_t most) const;

 private:
  ValueListNode* list_;
};

// The bytes and count of a text argument. OBJNAME and CSTRING are replaced in
// the list by their VARCHAR, a NULL text by an empty VARCHAR; with pad_blanks
// trailing zero bytes read as blanks. Bytes (VARBIN, BINARY) only when
// *binary is 1 on entry, which then stays 1; otherwise *binary becomes 0.
// Null after -10018 (no node), -12468 (no value) or -10150.
const std::uint8_t* builtin_text_arg(ValueListNode* node, std::size_t* length, bool pad_blanks,
                                     int* binary);
// A 32-bit integer from an integer of 1, 2 or 4 bytes, or from FLOAT, MONEY
// or DECIMAL converted to INTEGER in the list; NULL is 0. 1, or 0 after an
// error.
int builtin_int_arg(ValueListNode* node, std::int32_t* out);
// The integer of an integer value of 1, 2 or 4 bytes, else 0; releases it.
std::int32_t builtin_value_int(ValueRecord* value);
// A text argument as a name: trailing zero bytes dropped, leading blanks
// skipped. 1, or 0 after an error.
int builtin_name_arg(ValueListNode* node, std::string* out);
// Any value as SMINT (NULL is 0). 1, or 0 after an error.
int builtin_smint_arg(ValueListNode* node, std::int16_t* out);

// Result constructors.
ValueRecord* new_varchar(const void* bytes, std::size_t count);
ValueRecord* new_null_varchar(std::size_t capacity);

}  // namespace brenvox
