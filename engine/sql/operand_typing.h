// How the operands of a condition's operators are typed: two types
// balanced as a comparison balances them, exact numbers widened to hold
// every value of the other side, and a list's elements against the columns
// of a sub-query. The parser (search_condition.cpp) calls these; each
// converts the nodes it is handed and raises the error when it refuses.
#pragma once

#include "engine/sql/condition_nodes.h"
#include "engine/values/value.h"

namespace brenvox::sql {

inline bool is_integer_or_float(unsigned s) { return s >= SC_UNSIGNED && s <= SC_FLOAT; }
inline bool is_exact_number(unsigned s) { return s == SC_MONEY || s == SC_DECIMAL; }

// Balances two types as a comparison does, widening integers and floats of
// one storage to the longer length.
bool balance_types(OperatorWord w, TypeWord& lt, TypeWord& rt);

// The type a list element of type element takes for its sub-query column;
// false after raising.
bool element_target(TypeWord element, TypeWord column, TypeWord& target);

// The binary step on two simple operands: balances their types, converts
// both (they are replaced) and gives the result type.
bool binary_operands(OperatorWord w, ValueNode& left, ValueNode& right, TypeWord& result);

}  // namespace brenvox::sql
