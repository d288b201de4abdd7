// Turning outer joins into inner joins where WHERE rejects their NULL rows.
#include "engine/sql/outer_join_simplification.h"

#include <algorithm>

#include "engine/sql/operator_words.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {
namespace {

// Operators that give NULL whenever an operand is NULL: sign, arithmetic
// and bit operators, and conversions.
bool is_strict(const OptimizerNode& n) {
  if (n.kind == ValueKind::conversion) return true;
  if (n.kind != ValueKind::op) return false;
  const unsigned group = op_group(n.op);
  return group == 0 || group == kArithmetic || group == kBitwise;
}

// The tables of which a NULL column makes the value NULL.
void strict_tables(const OptimizerNode& n, std::vector<TableSlot>& out) {
  if (n.kind == ValueKind::column) {
    if (n.table_slot != kComputedTable) out.push_back(n.table_slot);
    return;
  }
  if (!is_strict(n)) return;
  for (const auto& operand : n.operands)
    if (operand) strict_tables(*operand, out);
}

// The tables for which the predicate cannot be TRUE when their columns in
// it are NULL.
std::vector<TableSlot> rejected_tables(const OptimizerNode& p) {
  std::vector<TableSlot> out;
  if (p.kind != ValueKind::op || p.operands.empty() || !p.operands[0]) return out;
  const unsigned group = op_group(p.op), code = op_code(p.op);
  const std::size_t count = p.operands.size();
  if (group == kComparison) {
    if (count == 2 && code >= kGreaterCode && code <= kEqualCode && p.operands[1]) {
      strict_tables(*p.operands[0], out);
      strict_tables(*p.operands[1], out);
    } else if (code == kBetweenCode || code == kLikeCode || (code == kNullTestCode && op_negated(p.op))) {
      strict_tables(*p.operands[0], out);
    }
  } else if (group == kSearchComparison && op_quantified_any(p.op)) {
    // x op ANY (...) is never TRUE for a NULL x, also over an empty list.
    strict_tables(*p.operands[0], out);
  }
  return out;
}

bool contains(const std::vector<TableSlot>& set, TableSlot slot) {
  return std::find(set.begin(), set.end(), slot) != set.end();
}

// Whether every table the operand reads is rejected when NULL.
bool side_rejected(const OptimizerNode& operand, const std::vector<TableSlot>& rejected) {
  std::vector<TableSlot> tables;
  strict_tables(operand, tables);
  if (tables.empty()) return false;
  return std::all_of(tables.begin(), tables.end(), [&](TableSlot t) { return contains(rejected, t); });
}

// The outer-join code once the NULL-filled sides that WHERE rejects are
// dropped: `*=` keeps the first operand's rows, `=*` the second's.
unsigned narrowed_code(unsigned code, bool first_rejected, bool second_rejected) {
  const bool keeps_first = code == kLeftOuterCode || code == kFullOuterCode;
  const bool keeps_second = code == kRightOuterCode || code == kFullOuterCode;
  // A side is filled with NULLs when the other side keeps its rows.
  const bool still_first = keeps_first && !second_rejected;
  const bool still_second = keeps_second && !first_rejected;
  if (still_first && still_second) return kFullOuterCode;
  if (still_first) return kLeftOuterCode;
  if (still_second) return kRightOuterCode;
  return kEqualCode;
}

bool is_outer_join(const OptimizerNode& p) {
  const unsigned code = op_code(p.op);
  return p.kind == ValueKind::op && op_group(p.op) == kComparison && code >= kLeftOuterCode &&
         code <= kFullOuterCode && p.operands.size() == 2 && p.operands[0] && p.operands[1];
}

bool holds_outer_join_outside_subqueries(const OptimizerNode* n) {
  if (!n || n->kind == ValueKind::subquery) return false;
  if (is_outer_join(*n)) return true;
  for (const auto& operand : n->operands)
    if (holds_outer_join_outside_subqueries(operand.get())) return true;
  return false;
}

}  // namespace

bool block_has_outer_join(const ExprNode& n) {
  if (holds_outer_join_outside_subqueries(n.condition.get()) ||
      holds_outer_join_outside_subqueries(n.post_condition.get()))
    return true;
  return (n.child && block_has_outer_join(*n.child)) || (n.second_child && block_has_outer_join(*n.second_child));
}

void simplify_outer_joins(BlockPredicates& predicates) {
  // Most blocks have no outer join to narrow.
  const auto outer = [](const ClassifiedPredicate& p) { return is_outer_join(*p.node); };
  if (std::none_of(predicates.predicates.begin(), predicates.predicates.end(), outer)) return;
  bool changed = true;
  while (changed) {
    changed = false;
    std::vector<TableSlot> rejected;
    for (const ClassifiedPredicate& p : predicates.predicates)
      for (TableSlot t : rejected_tables(*p.node)) rejected.push_back(t);
    for (ClassifiedPredicate& p : predicates.predicates) {
      if (!is_outer_join(*p.node)) continue;
      OptimizerNode& n = *p.node;
      const unsigned code = op_code(n.op);
      const unsigned narrowed = narrowed_code(code, side_rejected(*n.operands[0], rejected),
                                              side_rejected(*n.operands[1], rejected));
      if (narrowed == code) continue;
      n.op = (n.op & ~(31u << 27)) | (narrowed << 27);
      changed = true;
    }
  }
}

}  // namespace brenvox::sql
