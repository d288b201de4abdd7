// Value-level conversion and operators: value_convert retypes or converts a
// value record, literal_binary_op and literal_unary_op balance the operand
// types, work out the result type and compute. Errors and warnings are
// raised (see runtime_hooks.h); a failing routine returns null.
#pragma once

#include <cstdint>

#include "engine/values/calc_state.h"
#include "engine/values/calculation.h"
#include "engine/values/value.h"

namespace brenvox {

// A fixed-size value (TIME .. FLOAT) of the very type, or any value to
// GENERIC (a procedure parameter): value_convert returns it as it is.
inline bool value_convert_keeps(TypeWord target, const ValueRecord* value) {
  const unsigned s = value->storage();
  return (value->type == target && s >= SC_TIME && s <= SC_FLOAT) ||
         (type_storage(target) == SC_GENERIC && s >= 1 && s <= 16);
}
// value_convert (below) for every other value.
ValueRecord* value_convert_slow(TypeWord target, ValueRecord* value);
// Consumes value: returns it (possibly retyped in place) or a new value.
// Inline: assigning a number to a variable of its type costs no call.
inline ValueRecord* value_convert(TypeWord target, ValueRecord* value) {
  if (value && value_convert_keeps(target, value)) {
    clear_last_conversion_code();
    return value;
  }
  return value_convert_slow(target, value);
}
int value_retype_compatible(TypeWord target, ValueRecord* value);

// value_convert of a value that is not NULL written straight into its
// place (the target type's length of bytes, a row's column) instead of a
// new record, where a direct path exists: a text (CSTRING, CHAR, VARCHAR)
// to a CHAR type of another length, and a DECIMAL or MONEY value to a
// declared DECIMAL or MONEY type in the scaled form. The same bytes, and
// the same warnings and errors raised; failed after raising an error, and
// the place untouched where no direct path exists.
enum class PlacedConversion { done, failed, no_direct_path };
PlacedConversion value_convert_placed(TypeWord target, const ValueRecord* value, std::uint8_t* place);

// Both operands (or the one) are consumed, also on failure.
ValueRecord* literal_binary_op(OperatorWord op, ValueRecord* left, ValueRecord* right);
ValueRecord* literal_unary_op(OperatorWord op, ValueRecord* value);

// The conversion and the binary operators without their scaled form for
// DECIMAL and MONEY (scaled_decimal.h), which must agree with them.
ValueRecord* value_convert_general(TypeWord target, ValueRecord* value);
[[gnu::noinline]] ValueRecord* general_binary_op(OperatorWord op, ValueRecord* left, ValueRecord* right);

// Type rules, also used to type SQL expressions.
int balance_operand_types(OperatorWord op, TypeWord* left, TypeWord* right);
int date_add_operand_types(OperatorWord op, TypeWord* result, TypeWord left, TypeWord* right);
int decimal_result_type(OperatorWord op, TypeWord* result, TypeWord* left, TypeWord* right);
int binary_result_type(OperatorWord op, TypeWord* result, TypeWord left, TypeWord right);
TypeWord unary_result_type(OperatorWord op, TypeWord operand);

// Raises the last conversion code when set and clears it; 1 when it was an
// error.
int raise_pending_calc_error();

// A CURSOR value sharing the cursor (its reference count goes up); a NULL
// CURSOR for handle 0.
ValueRecord* value_new_cursor_ref(std::uint32_t cursor);
// A copy of a block; null after "Out of memory".
void* mem_dup(const void* block, std::size_t size);

// value converted to a CSTRING of its own length; NULL becomes "".
ValueRecord* value_to_cstring(ValueRecord* value);
// left + right through literal_binary_op (texts are joined).
ValueRecord* value_concat(ValueRecord* left, ValueRecord* right);
// Hexadecimal text (VARCHAR) of a value's bytes; maximum < 1: no limit.
ValueRecord* value_to_hex_text(bool upper, int maximum, const ValueRecord* value);

}  // namespace brenvox
