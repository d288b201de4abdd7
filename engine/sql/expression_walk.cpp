// The walk over a value tree and the rules that are not about one group of
// operators: canonical operand order, folding of literal operands,
// conversions and the sorting of value arrays.
#include <algorithm>
#include <numeric>

#include "engine/base/error_codes.h"
#include "engine/sql/expression_simplifier.h"
#include "engine/sql/node_compare.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/calculation.h"

namespace brenvox::sql {
namespace {

bool orders_before(const OptimizerNode& a, const OptimizerNode& b) { return expr_node_compare(a, b) < 0; }

bool is_commutative(const OptimizerNode& n) {
  const unsigned group = op_group(n.op), code = op_code(n.op);
  if (group == kArithmetic) return (code == kMultiplyCode || code == kAddCode) && is_numeric_storage(n.type);
  return group == kLogical && (code == kOrCode || code == kAndCode);
}

bool same_operator(const OptimizerNode& a, const OptimizerNode* b) {
  return b && b->kind == ValueKind::op && op_group(b->op) == op_group(a.op) && op_code(b->op) == op_code(a.op) &&
         b->operands.size() == 2 && b->type == a.type;
}

// Literal operands of integer arithmetic and of comparisons, computed now;
// anything that could overflow or raise is left to the dataserver.
bool fold_literals(ValueNode& node) {
  const OptimizerNode& a = *node->operands[0];
  const OptimizerNode& b = *node->operands[1];
  const unsigned group = op_group(node->op), code = op_code(node->op);
  if (group == kArithmetic && code >= kAddCode && code <= kMultiplyCode) {
    const auto x = integer_literal_value(a), y = integer_literal_value(b);
    if (!x || !y) return false;
    const std::int64_t r = code == kAddCode ? *x + *y : code == kSubtractCode ? *x - *y : *x * *y;
    ValueNode folded = integer_literal(node->type, r);
    if (!folded) return false;
    node = std::move(folded);
    return true;
  }
  if (group == kComparison && code >= kGreaterCode && code <= kEqualCode && a.type == b.type &&
      is_numeric_storage(a.type)) {
    note_plan_read(a);
    note_plan_read(b);
    const std::uint8_t truth = value_compare_op(node->op, a.type, a.is_null, a.value.data(), b.type, b.is_null,
                                                b.value.data(), nullptr);
    node = truth == kTrue ? boolean_literal(true) : truth == kFalse ? boolean_literal(false) : unknown_literal();
    return true;
  }
  return false;
}

// The smaller operand first; literals order last, so they go second.
void order_operand_pair(OptimizerNode& n, bool& changed) {
  const OptimizerNode& first = *n.operands[0];
  if (first.kind == ValueKind::literal && !is_numeric_storage(first.type)) return;
  if (orders_before(*n.operands[1], first)) {
    std::swap(n.operands[0], n.operands[1]);
    changed = true;
  }
}

// (a op b) op c becomes a op (b op c).
void rotate_operator_chain(ValueNode& node) {
  while (same_operator(*node, node->operands[0].get())) {
    ValueNode inner = std::move(node->operands[0]);
    ValueNode c = std::move(node->operands[1]);
    node->operands[0] = std::move(inner->operands[0]);
    inner->operands[0] = std::move(inner->operands[1]);
    inner->operands[1] = std::move(c);
    node->operands[1] = std::move(inner);
  }
}

// Chains of AND and OR are regrouped to the right and ordered; arithmetic
// keeps its grouping, so that literals stay where the constant rules of
// simplify_arithmetic combine them and no rounding or overflow moves.
void order_commutative(ValueNode& node, bool& changed) {
  OptimizerNode& n = *node;
  if (op_group(n.op) != kLogical) {
    order_operand_pair(n, changed);
    return;
  }
  if (same_operator(n, n.operands[0].get())) {
    rotate_operator_chain(node);
    changed = true;
  }
  OptimizerNode* second = n.operands[1].get();
  if (same_operator(n, second)) {
    // a op (b op c): the smaller of a and b goes inside.
    if (orders_before(*n.operands[0], *second->operands[0])) {
      std::swap(n.operands[0], second->operands[0]);
      changed = true;
    }
    return;
  }
  order_operand_pair(n, changed);
}

// Equal operands: x + x, x - x, x OR x, x AND x, x = x and the others.
bool equal_operands(ValueNode& node, const WalkContext& context) {
  OptimizerNode& n = *node;
  if (expr_node_compare(*n.operands[0], *n.operands[1]) != 0) return false;
  const unsigned group = op_group(n.op), code = op_code(n.op);
  const bool not_null = provably_not_null(*n.operands[0]);
  if (group == kLogical && (code == kOrCode || code == kAndCode)) {
    node = std::move(n.operands[0]);
    return true;
  }
  if (group == kArithmetic && code == kAddCode && n.operands[0]->type == n.type) {
    ValueNode two = integer_literal(n.type, 2);
    if (!two) return false;
    n.op = make_operator(2, kArithmetic, kMultiplyCode);
    n.operands[1] = std::move(two);
    return true;
  }
  // x - x is 0 and x = x is TRUE only where x has a value.
  if (group == kArithmetic && code == kSubtractCode && is_integer_storage(n.type) && not_null) {
    ValueNode zero = integer_literal(n.type, 0);
    if (!zero) return false;
    node = std::move(zero);
    return true;
  }
  if (group == kComparison && op_count(n.op) == 2 && code >= kGreaterCode && code <= kEqualCode) {
    const bool holds = (code == kEqualCode) != op_negated(n.op);
    // NULL compared with itself is unknown: TRUE needs a value; FALSE is
    // as good as unknown only where just TRUE keeps a row.
    if (holds ? !not_null : !(not_null || context.truth_only)) return false;
    node = boolean_literal(holds);
    return true;
  }
  return false;
}

// Returns 0 unchanged, 1 changed.
int canonicalize(ValueNode& node, const WalkContext& context) {
  OptimizerNode& n = *node;
  if (n.operands.size() != 2 || !n.operands[0] || !n.operands[1]) return 0;
  if (is_literal(n.operands[0].get()) && is_literal(n.operands[1].get())) return fold_literals(node) ? 1 : 0;
  bool changed = false;
  if (is_commutative(n)) order_commutative(node, changed);
  if (equal_operands(node, context)) return 1;
  OptimizerNode& m = *node;
  // A literal compared with anything but a sub-query goes second.
  if (m.kind == ValueKind::op && op_group(m.op) == kComparison && m.operands.size() == 2 &&
      is_literal(m.operands[0].get()) && !is_literal(m.operands[1].get()) &&
      m.operands[1]->kind != ValueKind::subquery && op_code(m.op) <= kRightOuterCode) {
    std::swap(m.operands[0], m.operands[1]);
    m.op = mirror_comparison(m.op);
    changed = true;
  }
  return changed ? 1 : 0;
}

ErrorCode walk_operands(OptimizerNode& n, const WalkContext& context) {
  const unsigned group = op_group(n.op), code = op_code(n.op);
  // Only AND and OR pass the truth-only context on; NOT and the operands of
  // comparisons and arithmetic need the exact value.
  WalkContext inner = context;
  inner.truth_only = context.truth_only && group == kLogical && (code == kOrCode || code == kAndCode);
  for (ValueNode& operand : n.operands) {
    if (!operand) return err::kBadStructure;
    if (ErrorCode e = opt_walk_tree(operand, inner)) return e;
  }
  return 0;
}

ErrorCode simplify_by_group(ValueNode& node, bool& changed, const WalkContext& context) {
  switch (op_group(node->op)) {
    case kArithmetic: {
      const unsigned s = type_storage(node->type);
      return s == SC_UNSIGNED || s == SC_SIGNED || s == SC_FLOAT ? simplify_arithmetic(node, changed) : 0;
    }
    case kComparison:
      return simplify_comparison(node, changed);
    case kLogical:
      return simplify_expression(node, changed, context);
    case kSearchComparison:
      return simplify_list_comparison(node, changed);
    default:
      return 0;
  }
}

ErrorCode walk_operator(ValueNode& node, const WalkContext& context) {
  const bool outermost = context.pass == nullptr;
  WalkPass own_pass;
  WalkContext walk = context;
  if (outermost) walk.pass = &own_pass;
  WalkPass& pass = *walk.pass;
  for (;;) {
    if (outermost) pass.changes = 0;
    bool changed = canonicalize(node, walk) == 1;
    if (node->kind == ValueKind::op) {
      if (ErrorCode e = walk_operands(*node, walk)) return e;
      if (ErrorCode e = simplify_by_group(node, changed, walk)) return e;
    }
    if (node->kind == ValueKind::op) changed |= canonicalize(node, walk) == 1;
    if (changed) ++pass.changes;
    if (!outermost || pass.changes == 0 || node->kind != ValueKind::op) break;
  }
  // A rewrite may leave something other than an operator that still wants
  // its own simplification (an array to sort, a literal conversion).
  if (outermost && node->kind != ValueKind::op) return opt_walk_tree(node, walk);
  return 0;
}

ErrorCode optimize_conversion(ValueNode& node, const WalkContext& context) {
  if (node->operands.empty() || !node->operands[0]) return err::kBadStructure;
  WalkContext inner = context;
  inner.truth_only = false;
  if (ErrorCode e = opt_walk_tree(node->operands[0], inner)) return e;
  const OptimizerNode& child = *node->operands[0];
  // A conversion to the type the value already has does nothing.
  if (child.type == node->type && child.kind != ValueKind::subquery) {
    node = std::move(node->operands[0]);
    return 0;
  }
  return 0;
}

}  // namespace

void sort_array_values(OptimizerNode& array) {
  if (array.sorted) return;
  note_plan_read(array);
  const std::uint32_t width = type_length(array.type);
  if (width == 0 || array.value.size() < std::size_t{width} * array.count) return;
  std::vector<std::uint32_t> order(array.count);
  std::iota(order.begin(), order.end(), 0u);
  const auto at = [&](std::uint32_t i) { return array.value.data() + std::size_t{i} * width; };
  const auto compare = [&](std::uint32_t a, std::uint32_t b) {
    return value_compare(array.type, at(a), array.type, at(b), nullptr);
  };
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return compare(a, b) < 0; });
  order.erase(std::unique(order.begin(), order.end(), [&](auto a, auto b) { return compare(a, b) == 0; }),
              order.end());
  std::vector<std::uint8_t> values;
  values.reserve(order.size() * width);
  for (std::uint32_t i : order) values.insert(values.end(), at(i), at(i) + width);
  array.value = std::move(values);
  array.count = static_cast<std::uint32_t>(order.size());
  array.sorted = 1;
}

ErrorCode opt_walk_tree(ValueNode& node, const WalkContext& context) {
  if (!node) return err::kBadStructure;
  switch (node->kind) {
    case ValueKind::column:
    case ValueKind::outer_column:
    case ValueKind::literal:
      return 0;
    case ValueKind::array_literal:
      sort_array_values(*node);
      return 0;
    case ValueKind::subquery:
      if (!node->subquery) return err::kBadStructure;
      return optimize_subquery(*node->subquery, context);
    case ValueKind::conversion:
      return optimize_conversion(node, context);
    case ValueKind::list: {
      WalkContext inner = context;
      inner.truth_only = false;
      for (ValueNode& element : node->operands) {
        if (!element) return err::kBadStructure;
        if (ErrorCode e = opt_walk_tree(element, inner)) return e;
      }
      node->scratch = 0;
      return 0;
    }
    case ValueKind::op:
      return walk_operator(node, context);
  }
  return err::kOptimizerNotImplemented;
}

}  // namespace brenvox::sql
