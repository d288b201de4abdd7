// Tests on literal nodes that the optimizer's folding rules ask: is this a
// TRUE, a FALSE, a zero, a one, a minus one? Each is false for anything
// but a non-NULL literal.
#pragma once

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// Boolean literal values; comparison folding also produces the unknown
// results 2 and 3.
enum BooleanLiteral : std::uint8_t { kFalseValue = 0, kTrueValue = 1 };

bool is_const_true(const OptimizerNode& n);
bool is_const_false(const OptimizerNode& n);
// A boolean literal whose value is anything but TRUE.
bool is_const_not_true(const OptimizerNode& n);
bool is_const_zero(const OptimizerNode& n);
bool is_const_one(const OptimizerNode& n);
bool is_const_minus_one(const OptimizerNode& n);
// True for a non-NULL boolean literal holding 0 or 1; is_true tells which.
bool literal_boolean_value(const OptimizerNode& n, bool& is_true);

}  // namespace brenvox::sql
