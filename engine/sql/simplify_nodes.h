// What the simplification rules share: tests on value nodes, the literals
// they build, and the context a value tree stands in.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/error_codes.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/search_condition.h"

namespace brenvox::sql {

// Where a value tree stands. In a condition that only has to be TRUE to
// keep a row (WHERE, HAVING, a join's predicates, through AND and OR),
// FALSE and unknown select the same rows; anywhere else (under NOT, in a
// select list) they differ, and a rule may not exchange them.
// The outermost operator of a walk walks its tree again until a pass makes
// no rewrite anywhere below it, sub-queries included.
struct WalkPass {
  unsigned changes = 0;
};

struct WalkContext {
  bool truth_only = false;
  unsigned depth = 0;        // sub-query nesting below the statement
  WalkPass* pass = nullptr;  // the outermost operator's; null above it
};

// Arithmetic codes of group 1 and logic codes of group 3.
enum ArithmeticCode : unsigned { kAddCode = 1, kSubtractCode = 2, kMultiplyCode = 3, kDivideCode = 4, kNegateCode = 6 };
enum LogicCode : unsigned { kOrCode = 1, kAndCode = 2, kXorCode = 3, kNotCode = 4 };
enum MoreComparisonCodes : unsigned {
  kLeftOuterCode = 4, kRightOuterCode = 5, kFullOuterCode = 6, kBetweenCode = 7, kLikeCode = 8, kForCode = 11,
};

bool is_literal(const OptimizerNode* n);
bool is_null_literal(const OptimizerNode* n);
bool is_operator(const OptimizerNode* n, unsigned group, unsigned code);
// Text and binary values: storage codes below 8 (no arithmetic identities).
bool is_numeric_storage(TypeWord t);
bool is_integer_storage(TypeWord t);

// True only for trees that can never give NULL: non-NULL literals and the
// arithmetic and conversions of such trees. A column may hold NULL.
bool provably_not_null(const OptimizerNode& n);

ValueNode boolean_literal(bool value);
// The unknown truth value: a NULL boolean literal.
ValueNode unknown_literal();
ValueNode operator_of(TypeWord type, OperatorWord op, ValueNode a, ValueNode b = nullptr);

// The value of an integer literal of 1, 2 or 4 bytes.
std::optional<std::int64_t> integer_literal_value(const OptimizerNode& n);
// An integer literal of the type, or null when the value does not fit it.
ValueNode integer_literal(TypeWord type, std::int64_t value);

// The comparison with its operands exchanged: `>` and `<` swap, `*=` and
// `=*` swap, the others stay (the negation bit stays).
OperatorWord mirror_comparison(OperatorWord op);

}  // namespace brenvox::sql
