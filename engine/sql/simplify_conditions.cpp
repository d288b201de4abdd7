// Identities of conditions: comparisons with NULL, LIKE's wildcards,
// BETWEEN's bounds, value lists of zero or one value, AND and OR with constants, OR-chains
// of equalities merged into IN lists, absorption, common factors, and NOT
// pushed down to the comparisons.
#include <cstring>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/sql/constant_tests.h"
#include "engine/sql/expression_simplifier.h"
#include "engine/sql/node_compare.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/calculation.h"

namespace brenvox::sql {
namespace {

bool is_wildcard(std::uint8_t c) { return c == '*' || c == '?'; }

// The pattern bytes of a text literal, without a CHAR's trailing blanks.
bool pattern_text(OptimizerNode& p, std::uint8_t*& text, std::size_t& length) {
  if (!is_literal(&p) || p.is_null) return false;
  note_plan_read(p);
  const unsigned s = type_storage(p.type);
  if (s == SC_VARCHAR && p.value.size() >= 2) {
    length = std::min<std::size_t>(counted_length(p.value.data()), p.value.size() - 2);
    text = p.value.data() + 2;
    return true;
  }
  if (s == SC_CHAR) {
    text = p.value.data();
    length = p.value.size();
    while (length > 0 && text[length - 1] == ' ') --length;
    return true;
  }
  return false;
}

// SQL's wildcards "%" and "_" become DAL's "*" and "?", which the matcher
// and the dataserver know; a pattern left without wildcards compares equal.
ErrorCode simplify_like(OptimizerNode& n, bool& changed) {
  std::uint8_t* text = nullptr;
  std::size_t length = 0;
  if (!pattern_text(*n.operands[1], text, length)) return 0;
  bool wildcards = false;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '%') text[i] = '*', changed = true;
    else if (text[i] == '_') text[i] = '?', changed = true;
    wildcards = wildcards || is_wildcard(text[i]);
  }
  if (wildcards) return 0;
  n.op = op_word::kEqual | (n.op & op_word::kNegationBit);
  changed = true;
  return 0;
}

bool bounds_descending(const OptimizerNode& low, const OptimizerNode& high) {
  note_plan_read(low);
  note_plan_read(high);
  return value_compare(low.type, low.value.data(), high.type, high.value.data(), nullptr) > 0;
}

bool is_value_comparison(const OptimizerNode& n) {
  return n.kind == ValueKind::op && op_count(n.op) == 2 && n.operands.size() == 2 && n.operands[0] &&
         n.operands[1] && !op_composite(n.op);
}

// x = c or x IN (array), or with negated set, x <> c or x NOT IN (array).
bool is_equality_with_values(const OptimizerNode& n, bool negated) {
  if (!is_value_comparison(n) || op_code(n.op) != kEqualCode || op_negated(n.op) != negated) return false;
  const OptimizerNode& x = *n.operands[0];
  const OptimizerNode& v = *n.operands[1];
  if (op_group(n.op) == kComparison) return is_literal(&v) && !v.is_null && v.type == x.type;
  // IN is "= ANY", NOT IN "<> ALL".
  return op_group(n.op) == kSearchComparison && op_quantified_any(n.op) != negated &&
         v.kind == ValueKind::array_literal && v.type == x.type;
}

// The values of both comparisons in one array literal of x's type.
ValueNode merged_array(const OptimizerNode& a, const OptimizerNode& b) {
  const TypeWord type = a.operands[0]->type;
  const std::size_t width = type_length(type);
  if (width == 0) return nullptr;
  auto array = std::make_unique<OptimizerNode>();
  array->kind = ValueKind::array_literal;
  array->type = type;
  for (const OptimizerNode* side : {&a, &b}) {
    const OptimizerNode& v = *side->operands[1];
    const std::size_t count = v.kind == ValueKind::array_literal ? v.count : 1;
    note_plan_read(v);
    if (v.value.size() < count * width) return nullptr;
    array->value.insert(array->value.end(), v.value.begin(), v.value.begin() + static_cast<long>(count * width));
    array->count += static_cast<std::uint32_t>(count);
  }
  sort_array_values(*array);
  return array;
}

// x = 1 OR x = 2 is x IN (1, 2); x <> 1 AND x <> 2 is x NOT IN (1, 2).
// Neither list holds NULL, so NULL x stays unknown either way.
bool merge_in_lists(ValueNode& node) {
  OptimizerNode& n = *node;
  const bool is_or = op_code(n.op) == kOrCode;
  const OptimizerNode& a = *n.operands[0];
  const OptimizerNode& b = *n.operands[1];
  if (!is_equality_with_values(a, !is_or) || !is_equality_with_values(b, !is_or)) return false;
  if (expr_node_compare(*a.operands[0], *b.operands[0]) != 0) return false;
  ValueNode array = merged_array(a, b);
  if (!array) return false;
  node = operator_of(kBooleanResult, is_or ? op_word::kInList : op_word::kNotInList, std::move(n.operands[0]->operands[0]),
                     std::move(array));
  return true;
}

// AND or OR with a constant operand.
bool with_constant(ValueNode& node) {
  OptimizerNode& n = *node;
  const bool is_and = op_code(n.op) == kAndCode;
  for (std::size_t i = 0; i < 2; ++i) {
    bool value = false;
    if (!literal_boolean_value(*n.operands[i], value)) continue;
    // AND FALSE and OR TRUE decide alone; AND TRUE and OR FALSE leave the
    // other operand. Unknown decides nothing and stays.
    node = std::move(n.operands[value == is_and ? 1 - i : i]);
    return true;
  }
  return false;
}

bool same(const ValueNode& a, const ValueNode& b) { return a && b && expr_node_compare(*a, *b) == 0; }

// a OR (a AND b) is a; a AND (a OR b) is a; a op (a op b) is a op b.
bool absorb(ValueNode& node) {
  OptimizerNode& n = *node;
  const unsigned code = op_code(n.op), other = code == kAndCode ? kOrCode : kAndCode;
  OptimizerNode* second = n.operands[1].get();
  if (is_operator(second, kLogical, other) && second->operands.size() == 2 &&
      (same(n.operands[0], second->operands[0]) || same(n.operands[0], second->operands[1]))) {
    node = std::move(n.operands[0]);
    return true;
  }
  if (is_operator(second, kLogical, code) && second->operands.size() == 2 && same(n.operands[0], second->operands[0])) {
    n.operands[0] = std::move(second->operands[1]);
    n.operands[1] = std::move(n.operands[1]->operands[0]);
    return true;
  }
  return false;
}

// (a AND b) OR (a AND d) is a AND (b OR d), and so on for a common operand
// on any side; the same with AND and OR exchanged.
bool factor_common_operand(ValueNode& node) {
  OptimizerNode& n = *node;
  const unsigned code = op_code(n.op), inner = code == kAndCode ? kOrCode : kAndCode;
  OptimizerNode* a = n.operands[0].get();
  OptimizerNode* b = n.operands[1].get();
  if (!is_operator(a, kLogical, inner) || !is_operator(b, kLogical, inner) || a->operands.size() != 2 ||
      b->operands.size() != 2)
    return false;
  // The common operand may stand on either side of each (the connectives
  // are commutative).
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t in_a = i / 2, in_b = i % 2;
    if (!same(a->operands[in_a], b->operands[in_b])) continue;
    ValueNode common = std::move(a->operands[in_a]);
    ValueNode rest = operator_of(kBooleanResult, n.op, std::move(a->operands[1 - in_a]),
                                 std::move(b->operands[1 - in_b]));
    node = operator_of(kBooleanResult, inner == kAndCode ? op_word::kAnd : op_word::kOr, std::move(common),
                       std::move(rest));
    return true;
  }
  return false;
}

ValueNode negation_of(ValueNode operand) { return operator_of(kBooleanResult, op_word::kNot, std::move(operand)); }

// NOT pushed into what it negates; 1 rewritten, 0 left, or a code.
ErrorCode push_not(ValueNode& node, bool& changed) {
  OptimizerNode& inner = *node->operands[0];
  if (inner.kind == ValueKind::literal) {
    bool value = false;
    if (!literal_boolean_value(inner, value)) return 0;
    node = boolean_literal(!value);
    changed = true;
    return 0;
  }
  if (inner.kind != ValueKind::op) return 0;
  const unsigned group = op_group(inner.op), code = op_code(inner.op);
  if (group == kLogical && (code == kAndCode || code == kOrCode) && inner.operands.size() == 2) {
    // De Morgan.
    const OperatorWord other = code == kAndCode ? op_word::kOr : op_word::kAnd;
    ValueNode left = negation_of(std::move(inner.operands[0]));
    ValueNode right = negation_of(std::move(inner.operands[1]));
    bool ignored = false;
    if (ErrorCode e = push_not(left, ignored)) return e;
    if (ErrorCode e = push_not(right, ignored)) return e;
    node = operator_of(kBooleanResult, other, std::move(left), std::move(right));
    changed = true;
    return 0;
  }
  if (group == kLogical && code == kNotCode) {
    node = std::move(inner.operands[0]);
    changed = true;
    return 0;
  }
  if (group == kSearchComparison) {
    // NOT (x = ANY s) is x <> ALL s: the quantifier and the comparison flip.
    inner.op ^= (1u << 24) | op_word::kNegationBit;
    node = std::move(node->operands[0]);
    changed = true;
    return 0;
  }
  if (group == kComparison) {
    if (code >= kLeftOuterCode && code <= kFullOuterCode) return err::kOptimizerNotImplemented;
    if (code == kForCode) return 0;
    inner.op ^= op_word::kNegationBit;
    node = std::move(node->operands[0]);
    changed = true;
  }
  return 0;
}

}  // namespace

ErrorCode simplify_comparison(ValueNode& node, bool& changed) {
  OptimizerNode& n = *node;
  for (const ValueNode& operand : n.operands)
    if (!operand) return err::kBadStructure;
  const unsigned code = op_code(n.op);
  if (code == kNullTestCode && n.operands.size() == 1 && is_null_literal(n.operands[0].get())) {
    node = boolean_literal(!op_negated(n.op));
    changed = true;
    return 0;
  }
  if (n.operands.size() != 2) {
    // BETWEEN with literal bounds marks a column compared with literals,
    // and takes bounds written high to low as low to high.
    if (code == kBetweenCode && n.operands.size() == 3) {
      const bool literal_bounds = is_literal(n.operands[1].get()) && !n.operands[1]->is_null &&
                                  is_literal(n.operands[2].get()) && !n.operands[2]->is_null;
      const bool marked = literal_bounds && n.operands[0]->kind == ValueKind::column;
      n.op = marked ? n.op | (1u << 25) : n.op & ~(1u << 25);
      if (literal_bounds && bounds_descending(*n.operands[1], *n.operands[2])) {
        std::swap(n.operands[1], n.operands[2]);
        changed = true;
      }
    }
    return 0;
  }
  // A comparison with NULL is unknown; outer-join comparisons keep their rows.
  if (is_null_literal(n.operands[1].get()) && !(code >= kLeftOuterCode && code <= kFullOuterCode)) {
    node = unknown_literal();
    changed = true;
    return 0;
  }
  if (code == kLikeCode) return simplify_like(n, changed);
  return 0;
}

ErrorCode simplify_list_comparison(ValueNode& node, bool& changed) {
  OptimizerNode& n = *node;
  if (op_code(n.op) != kEqualCode || n.operands.size() != 2 || !n.operands[1] ||
      n.operands[1]->kind != ValueKind::array_literal || op_quantified_any(n.op) == op_negated(n.op))
    return 0;
  OptimizerNode& array = *n.operands[1];
  const bool negated = op_negated(n.op);
  if (array.count == 0) {
    node = boolean_literal(negated);
    changed = true;
    return 0;
  }
  if (array.count == 1) {
    const std::uint32_t width = type_length(array.type);
    auto value = std::make_unique<OptimizerNode>();
    value->kind = ValueKind::literal;
    value->type = array.type;
    note_plan_read(array);
    value->value.assign(array.value.begin(), array.value.begin() + width);
    n.op = negated ? op_word::kNotEqual : op_word::kEqual;
    n.operands[1] = std::move(value);
    changed = true;
  }
  return 0;
}

ErrorCode simplify_expression(ValueNode& node, bool& changed, const WalkContext& context) {
  OptimizerNode& n = *node;
  const unsigned code = op_code(n.op);
  if (code == kNotCode) return n.operands.size() == 1 && n.operands[0] ? push_not(node, changed) : 0;
  if (code != kAndCode && code != kOrCode) return code == kXorCode ? 0 : err::kOptimizerNotImplemented;
  if (n.operands.size() != 2 || !n.operands[0] || !n.operands[1]) return err::kBadStructure;
  if (with_constant(node) || merge_in_lists(node) || absorb(node) || factor_common_operand(node)) {
    changed = true;
    return 0;
  }
  // x = 1 AND x = 2 holds for no x, and is unknown for NULL x: FALSE only
  // where unknown keeps no row either.
  if (code == kAndCode && context.truth_only) {
    const OptimizerNode& a = *n.operands[0];
    const OptimizerNode& b = *n.operands[1];
    if (is_equality_with_values(a, false) && is_equality_with_values(b, false) && op_group(a.op) == kComparison &&
        op_group(b.op) == kComparison && same(a.operands[0], b.operands[0]) && !same(a.operands[1], b.operands[1])) {
      node = boolean_literal(false);
      changed = true;
    }
  }
  return 0;
}

}  // namespace brenvox::sql
