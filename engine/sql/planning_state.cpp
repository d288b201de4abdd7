// Files a block's classified predicates into the lists the planner reads,
// and the small predicate helpers the planner shares.
#include "engine/sql/planning_state.h"

#include "engine/sql/constant_tests.h"
#include "engine/sql/node_compare.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/predicate_classes.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {
namespace {

// Sorts a condition's conjuncts into the lists of a PlanningState. file_condition classifies them
// and file_classified moves each node to an outer join, a slot, a pair of slots or the pending
// list. Before that, slots are mapped to planner inputs and then expression operands of equality
// joins become virtual columns; the second step relies on the first, as it looks up derived tables
// by input. The helpers after them recognise outer joins, build joins and ANDs, and test key
// coverage.
bool is_column(const OptimizerNode* n) { return n && n->kind == ValueKind::column; }

// A join predicate the planner joins by: an equality of two columns, base
// or computed.
bool is_column_equality(const OptimizerNode& n) {
  // is_plain_equal requires a count of two, so it stands before the operand accesses.
  return is_plain_equal(n.op) && is_column(n.operands[0].get()) && is_column(n.operands[1].get());
}

// The expression operand becomes a virtual column that its table computes.
void compute_operand(ValueNode& operand, std::uint16_t slot, PlanningState& state) {
  if (is_column(operand.get()) || !state.next_virtual) return;
  // Takes the current number and steps the shared counter down: at 500 the operand becomes v500
  // and 499 is left for the next one.
  const std::uint16_t number = (*state.next_virtual)--;
  ValueNode reference = column_node(operand->type, kComputedTable, number, 0);
  // The expression moves to the table's list here, so its type had to be read for the reference
  // first.
  state.computed[slot].push_back({kComputedTable, number, std::move(operand)});
  operand = std::move(reference);
}

// An equality between two base tables whose side is an expression.
void compute_join_operands(ClassifiedPredicate& p, PlanningState& state) {
  if (p.kind != PredicateClass::join || !is_plain_equal(p.node->op) || (!p.computed_first && !p.computed_second))
    return;
  // Only base tables compute operands; a join that touches a derived table keeps its expressions.
  if (state.derived.contains(p.first) || state.derived.contains(p.second)) return;
  compute_operand(p.node->operands[0], p.first, state);
  compute_operand(p.node->operands[1], p.second, state);
}

// Drops a predicate equal to one already in the list.
void add_unique(PredicateList& list, ValueNode p) {
  for (const ValueNode& q : list)
    if (expr_node_compare(*q, *p) == 0) return;
  list.push_back(std::move(p));
}

std::uint16_t input_of(const PlanningState& state, std::uint16_t slot) {
  const std::uint16_t* input = state.input_of.find(slot);
  return input ? *input : slot;
}

// Files the predicate under the inputs its slots belong to: a pair inside
// one derived table is a predicate of that input, and a pair's operands
// follow its inputs' order.
void file_by_inputs(ClassifiedPredicate& p, const PlanningState& state) {
  p.first = input_of(state, p.first);
  const bool pair = p.kind == PredicateClass::join || p.kind == PredicateClass::pair_other;
  if (!pair) return;
  p.second = input_of(state, p.second);
  if (p.first == p.second) {
    p.kind = PredicateClass::single_table;
  } else if (p.first > p.second) {
    // Pairs are keyed with the lower slot first, so both spellings of a join reach the same entry.
    std::swap(p.first, p.second);
    OptimizerNode& n = *p.node;
    const unsigned code = op_code(n.op);
    const bool swappable = op_group(n.op) == kComparison && n.operands.size() == 2 && code >= kGreaterCode &&
                           code <= kFullOuterCode;
    if (swappable) {
      std::swap(n.operands[0], n.operands[1]);
      // Swapped operands need the mirrored operator to keep the meaning: with inputs 3 and 1,
      // t3.c1 < t1.c2 becomes t1.c2 > t3.c1.
      n.op = mirror_comparison(n.op);
    }
  }
}

}  // namespace

void file_condition(ValueNode condition, PlanningState& state) {
  if (!condition) return;
  BlockPredicates classified;
  // Must be set before classify_conjuncts, which uses it to place derived tables' computed
  // columns.
  classified.virtual_inputs = &state.virtual_inputs;
  classify_conjuncts(std::move(condition), classified);
  file_classified(classified, state);
}

void file_classified(BlockPredicates& classified, PlanningState& state) {
  if (classified.no_index) state.no_index = true;
  PlannerPredicates& out = state.predicates;
  for (ClassifiedPredicate& p : classified.predicates) {
    file_by_inputs(p, state);
    compute_join_operands(p, state);
    if (p.kind == PredicateClass::join && is_outer_join_comparison(*p.node)) {
      // The comparison's code says which side keeps its rows.
      const bool keeps_first = op_code(p.node->op) == kLeftOuterCode;
      // The key is the input filled with NULLs: t1.c1 *= t2.c1 is stored under 2 with kept = 1.
      OuterJoin& join = state.outer[keeps_first ? p.second : p.first];
      join.kept = keeps_first ? p.first : p.second;
      join.comparisons.push_back(std::move(p.node));
      continue;
    }
    switch (p.kind) {
      case PredicateClass::restriction:
        out.slots[p.first].restrictions.push_back(std::move(p.node));
        break;
      case PredicateClass::single_table:
        out.slots[p.first].others.push_back(std::move(p.node));
        break;
      case PredicateClass::join:
      case PredicateClass::pair_other: {
        PairPredicates& pair = out.pairs[{p.first, p.second}];
        // Tested before the node is moved away. A join that still has an expression operand goes
        // to the others.
        const bool join = p.kind == PredicateClass::join && is_column_equality(*p.node);
        add_unique(join ? pair.joins : pair.others, std::move(p.node));
        break;
      }
      case PredicateClass::pending:
      case PredicateClass::subquery:
        out.pending.push_back(std::move(p.node));
        break;
    }
  }
}

bool is_base_column(const OptimizerNode* n) {
  return n && n->kind == ValueKind::column && n->table_slot != kComputedTable;
}

bool is_outer_join_comparison(const OptimizerNode& n) {
  return n.kind == ValueKind::op && op_group(n.op) == kComparison && op_code(n.op) >= kLeftOuterCode &&
         op_code(n.op) <= kFullOuterCode && n.operands.size() == 2;
}

// Follows operands only; the plan of a sub-query node is not entered.
bool holds_outer_join(const OptimizerNode& n) {
  if (n.kind == ValueKind::op && (op_group(n.op) == kComparison || op_group(n.op) == kSearchComparison) &&
      op_code(n.op) >= kLeftOuterCode && op_code(n.op) <= kFullOuterCode)
    return true;
  for (const ValueNode& o : n.operands)
    if (o && holds_outer_join(*o)) return true;
  return false;
}

PlanPtr join_plan(PlanPtr first, PlanPtr second, ValueNode join_condition, ValueNode post_condition) {
  auto join = std::make_unique<ExprNode>();
  join->operation = PlanOperation::join;
  join->child = std::move(first);
  join->second_child = std::move(second);
  join->condition = std::move(join_condition);
  join->post_condition = std::move(post_condition);
  return join;
}

// Null stands for no condition, so two nulls give null.
ValueNode and_of(ValueNode a, ValueNode b) {
  if (!a) return b;
  if (!b) return a;
  return operator_of(kBooleanType, op_word::kAnd, std::move(a), std::move(b));
}

ValueNode and_all(PredicateList& list) {
  ValueNode out;
  // Builds to the left: three predicates give ((a AND b) AND c).
  for (ValueNode& p : list) out = and_of(std::move(out), std::move(p));
  list.clear();
  return out;
}

bool columns_cover_table_key(const ColumnSet& columns, const TableAccessFacts& facts) {
  for (const std::vector<std::uint16_t>& key : facts.unique_keys) {
    // An empty key must start as not covered, since the loop would leave it true.
    bool covered = !key.empty();
    // Column numbers start at 1 and bits at 0, so key {1, 3} needs bits 0 and 2; a number outside
    // 1 to kSlotCount leaves the key uncovered.
    for (std::uint16_t c : key) covered = covered && c >= 1 && c <= kSlotCount && columns.test(c - 1);
    if (covered) return true;
  }
  return false;
}

}  // namespace brenvox::sql
