/*
 * Turns the nodes of a built-in's argument list into plain C++ values. The node readers first
 * fetch the node's value, raising an error when the node or its value is missing, and where
 * another form is needed they put the converted value into the node in place of the old one. The
 * list therefore stays the owner, and a byte pointer handed out is valid only until ArgList frees
 * the list or the node is changed again. A reader that fails returns null or 0, and its caller
 * gives up at once.
 */
#include "engine/builtins/arg_readers.h"

#include <cstring>
#include <limits>

#include "engine/base/error_codes.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/litcalc.h"
#include "engine/values/text_util.h"

namespace brenvox {

namespace {

// A node's value must be there.
ValueRecord* value_of(ValueListNode* node) {
  if (node == nullptr) {
    raise_code(err::kIncorrectParameterCount);
    return nullptr;
  }
  if (node->value == nullptr) raise_code(err::kArgumentWithoutValue);
  return node->value;
}

// Puts a new value in the node in place of the old one.
ValueRecord* replace(ValueListNode* node, ValueRecord* fresh) {
  // A failed allocation or conversion leaves the old value in the node, so the list still frees it
  // exactly once.
  if (fresh == nullptr) return nullptr;
  value_release(node->value);
  node->value = fresh;
  return fresh;
}

bool is_integer(const ValueRecord* v) {
  unsigned code = v->storage();
  std::uint32_t width = v->length();
  return (code == SC_SIGNED || code == SC_UNSIGNED) && (width == 1 || width == 2 || width == 4);
}

}  // namespace

ValueListNode* ArgList::at(std::size_t n) const {
  // Running off the end gives null: at(2) on a list of two nodes is null, which the readers turn
  // into a parameter count error.
  ValueListNode* node = list_;
  while (node != nullptr && n-- > 0) node = node->next;
  return node;
}

std::size_t ArgList::count() const {
  std::size_t n = 0;
  for (ValueListNode* node = list_; node != nullptr; node = node->next) ++n;
  return n;
}

int ArgList::expect(std::size_t least, std::size_t most) const {
  std::size_t n = count();
  if (n >= least && n <= most) return 1;
  raise_code(err::kIncorrectParameterCount);
  return 0;
}

const std::uint8_t* builtin_text_arg(ValueListNode* node, std::size_t* length, bool pad_blanks,
                                     int* binary) {
  ValueRecord* v = value_of(node);
  if (v == nullptr) return nullptr;
  unsigned code = v->storage();
  bool bytes_allowed = binary != nullptr && *binary == 1;
  // Relies on the text storage codes lying together from SC_OBJNAME to SC_VARCHAR.
  bool text = code >= SC_OBJNAME && code <= SC_VARCHAR;
  if (!text && !(bytes_allowed && (code == SC_BINARY || code == SC_VARBINARY))) {
    raise_code(err::kBadArgumentType);
    return nullptr;
  }
  if (v->is_null()) {
    v = replace(node, value_new_string(text ? SC_VARCHAR : SC_VARBINARY, nullptr, 0));
  } else if (code == SC_OBJNAME || code == SC_CSTRING) {
    // The text ends at the first zero byte or at the value's full length: "ab" in 10 bytes becomes
    // a VARCHAR of 2.
    const char* chars = reinterpret_cast<const char*>(v->data());
    v = replace(node, new_varchar(chars, strnlen(chars, v->length())));
  } else if (pad_blanks && v->shared()) {
    // Padding writes into the value: never into a constant or a lent one.
    v = replace(node, value_copy(v));
  }
  if (v == nullptr) return nullptr;
  if (binary != nullptr && !bytes_allowed) *binary = 0;
  // The node may hold another value by now, so the storage is read again before the bytes are
  // located.
  code = v->storage();
  // Counted types keep a two-byte length ahead of their bytes; the fixed ones use their whole
  // length.
  bool counted = code == SC_VARCHAR || code == SC_VARBINARY;
  std::uint8_t* bytes = counted ? v->data() + 2 : v->data();
  *length = counted ? counted_length(v->data()) : v->length();
  if (pad_blanks && (code == SC_CHAR || code == SC_VARCHAR)) text_pad_blanks(*length, bytes);
  return bytes;
}

int builtin_int_arg(ValueListNode* node, std::int32_t* out) {
  ValueRecord* v = value_of(node);
  if (v == nullptr) return 0;
  unsigned code = v->storage();
  bool number = code == SC_FLOAT || code == SC_MONEY || code == SC_DECIMAL;
  if (!is_integer(v) && !number) {
    raise_code(err::kBadArgumentType);
    return 0;
  }
  if (v->is_null()) {
    *out = 0;
    return 1;
  }
  if (number) {
    // The conversion gets a copy because the node still owns the original, which is swapped out
    // only on success.
    v = value_convert(type_word_of(SC_SIGNED, 4), value_copy(v));
    if (v == nullptr) return 0;
    replace(node, v);
  }
  *out = static_cast<std::int32_t>(value_get_integer(v));
  return 1;
}

std::int32_t builtin_value_int(ValueRecord* value) {
  std::int32_t n = 0;
  if (value != nullptr && !value->is_null() && is_integer(value))
    n = static_cast<std::int32_t>(value_get_integer(value));
  value_release(value);
  return n;
}

int builtin_name_arg(ValueListNode* node, std::string* out) {
  std::size_t length = 0;
  const std::uint8_t* bytes = builtin_text_arg(node, &length, false, nullptr);
  if (bytes == nullptr) return 0;
  while (length > 0 && bytes[length - 1] == 0) --length;
  std::size_t first = 0;
  while (first < length && bytes[first] == ' ') ++first;
  // For two blanks, "ab" and two zero bytes, length has dropped from 6 to 4 and first is 2, which
  // leaves "ab".
  out->assign(reinterpret_cast<const char*>(bytes + first), length - first);
  out->resize(std::strlen(out->c_str()));  // a zero byte inside ends the name
  return 1;
}

int builtin_smint_arg(ValueListNode* node, std::int16_t* out) {
  ValueRecord* v = value_of(node);
  if (v == nullptr) return 0;
  if (v->is_null()) {
    *out = 0;
    return 1;
  }
  // Signed integers of 1 or 2 bytes fit as they are. An unsigned one of 2 bytes can reach 65535,
  // beyond the 32767 of a SMINT, so it goes through the conversion.
  if (!is_integer(v) || v->storage() == SC_UNSIGNED || v->length() > 2) {
    v = value_convert(type_word_of(SC_SIGNED, 2), value_copy(v));
    if (v == nullptr) return 0;
    replace(node, v);
  }
  *out = static_cast<std::int16_t>(value_get_integer(v));
  return 1;
}

ValueRecord* new_varchar(const void* bytes, std::size_t count) {
  return value_new_string(SC_VARCHAR, static_cast<const char*>(bytes),
                          static_cast<std::int64_t>(count));
}

ValueRecord* new_null_varchar(std::size_t capacity) {
  return value_new_null(type_word_of(SC_VARCHAR, static_cast<std::uint32_t>(capacity + 3)));
}

}  // namespace brenvox
