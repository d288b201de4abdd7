// Recognising a query block's FROM part and checking that its conditions
// and outer joins leave the planner free to choose the join order.
#include "engine/sql/from_part.h"

#include <algorithm>

#include "engine/sql/operator_words.h"
#include "engine/sql/planning_state.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {
namespace {

// A query of its own that a join reads as one input.
bool is_derived_table(PlanOperation op) {
  switch (op) {
    case PlanOperation::projection:
    case PlanOperation::projection_alt:
    case PlanOperation::sort:
    case PlanOperation::aggregation:
    case PlanOperation::group_aggregation:
      return true;
    default:
      return false;
  }
}

// Recurses through both children and gathers the slots of scan and index leaves alike; the set
// drops repeats and keeps the slots in ascending order.
void leaf_slots(const ExprNode& n, std::set<std::uint16_t>& slots) {
  if (n.operation == PlanOperation::table_scan) slots.insert(n.leaf.table_slot);
  if (n.operation == PlanOperation::index_access) slots.insert(n.index.table_slot);
  if (n.child) leaf_slots(*n.child, slots);
  if (n.second_child) leaf_slots(*n.second_child, slots);
}

// The computed columns the derived table's own block gives its reader.
std::set<std::uint16_t> given_virtual_columns(const ExprNode& root) {
  // Sorts are stepped over because the lists read below are taken from the first node beneath
  // them.
  const ExprNode* top = &root;
  while (top->operation == PlanOperation::sort && top->child) top = top->child.get();
  std::set<std::uint16_t> out;
  for (const ProjectionEntry& p : top->projections)
    if (p.table == kComputedTable) out.insert(p.column);
  for (const AggregateEntry& a : top->aggregates)
    if (a.result_table == kComputedTable) out.insert(a.result_column);
  return out;
}

// Walks depth first, left child before right, so `written` gets the statement's order: a join of
// slot 2 with slot 1 gives 2, 1. A false return leaves `part` partly filled.
bool collect(std::unique_ptr<ExprNode>& slot, PlanOperation parent, FromPart& part) {
  ExprNode& n = *slot;
  // Only a join may read a derived table. Directly under a restriction it falls through to the
  // default case and the whole part is refused.
  if (parent == PlanOperation::join && is_derived_table(n.operation)) {
    DerivedInput d;
    d.place = &slot;
    leaf_slots(n, d.slots);
    // Without a table slot inside it there is no key to name the input by.
    if (d.slots.empty()) return false;
    // The set is ordered, so its first element is the lowest: slots 4 and 7 give key 4.
    d.key = *d.slots.begin();
    d.virtual_columns = given_virtual_columns(n);
    part.written.push_back(d.key);
    part.derived.push_back(std::move(d));
    return true;
  }
  switch (n.operation) {
    case PlanOperation::table_scan:
      if (n.leaf.access_mode != kScanAccess) return false;
      part.leaves.push_back(n.leaf.table_slot);
      part.written.push_back(n.leaf.table_slot);
      return true;
    case PlanOperation::join:
      return n.child && n.second_child && collect(n.child, n.operation, part) &&
             collect(n.second_child, n.operation, part);
    case PlanOperation::restriction:
      return n.child && n.condition && collect(n.child, n.operation, part);
    default:
      return false;
  }
}

// The nodes collect takes at the top of a part.
bool can_head_from_part(PlanOperation op) {
  return op == PlanOperation::table_scan || op == PlanOperation::join || op == PlanOperation::restriction;
}

using Conjuncts = SmallVector<const OptimizerNode*, 8>;

// Flattens nested ANDs, so (a AND b) AND c yields a, b, c. The pointers are borrowed from the
// tree, which must outlive the list.
void conjuncts(const OptimizerNode* c, Conjuncts& out) {
  if (!c) return;
  if (c->kind == ValueKind::op && c->op == op_word::kAnd) {
    for (const ValueNode& o : c->operands) conjuncts(o.get(), out);
    return;
  }
  out.push_back(c);
}

class ConditionCheck {
 public:
  explicit ConditionCheck(const FromPart& part) : part_(part) {}

  bool node(const ExprNode& n) {
    // The walk ends at leaves and derived tables, so conditions inside a derived table are not
    // examined here.
    if (n.operation != PlanOperation::join && n.operation != PlanOperation::restriction) return true;
    Conjuncts parts;
    conjuncts(n.condition.get(), parts);
    conjuncts(n.post_condition.get(), parts);
    for (const OptimizerNode* c : parts)
      if (!reads_own_inputs(*c) || !conjunct(*c)) return false;
    return (!n.child || node(*n.child)) && (!n.second_child || node(*n.second_child));
  }

  // Each input filled with NULLs comes after the input that keeps its rows.
  bool written_in_order() const {
    // Both sides of a `kept_by_` entry are values of `input_of`, hence inputs listed in `written`.
    const auto position = [&](std::uint16_t input) {
      return std::find(part_.written.begin(), part_.written.end(), input) - part_.written.begin();
    };
    // With `written` 3, 1, input 1 may be filled against 3 (0 < 1), but 3 against 1 fails. Strict
    // order also rules out two inputs filled against each other.
    return std::all_of(kept_by_.begin(), kept_by_.end(),
                       [&](const auto& entry) { return position(entry.second) < position(entry.first); });
  }

 private:
  bool reads_own_inputs(const OptimizerNode& n) const {
    // A subquery is accepted without looking at its operands.
    if (n.kind == ValueKind::subquery) return true;
    if (n.kind == ValueKind::column) {
      if (n.table_slot != kComputedTable) return part_.input_of.contains(n.table_slot);
      // A computed column carries no table slot of its own, so it is matched by column number
      // against what the derived tables give.
      return std::any_of(part_.derived.begin(), part_.derived.end(),
                         [&](const DerivedInput& d) { return d.virtual_columns.count(n.column) != 0; });
    }
    return std::all_of(n.operands.begin(), n.operands.end(),
                       [&](const ValueNode& o) { return !o || reads_own_inputs(*o); });
  }

  bool conjunct(const OptimizerNode& c) {
    // An outer join comparison must be a whole conjunct; one buried deeper, as under an OR,
    // refuses the part.
    if (!is_outer_join_comparison(c)) return !holds_outer_join(c);
    // A full outer join fills both sides, so neither input could be named as the kept one.
    if (op_code(c.op) == kFullOuterCode || op_negated(c.op)) return false;
    if (!is_base_column(c.operands[0].get()) || !is_base_column(c.operands[1].get())) return false;
    const std::uint16_t* first = part_.input_of.find(c.operands[0]->table_slot);
    const std::uint16_t* second = part_.input_of.find(c.operands[1]->table_slot);
    // Slots are compared by input: if 4 and 7 lie in one derived table, both map to 4 and the
    // comparison joins nothing.
    if (!first || !second || *first == *second) return false;
    const bool keeps_first = op_code(c.op) == kLeftOuterCode;
    const std::uint16_t kept = keeps_first ? *first : *second, filled = keeps_first ? *second : *first;
    // Several comparisons may fill the same input as long as they name the same kept input; a
    // second, different one fails.
    return kept_by_.emplace(filled, kept) || *kept_by_.find(filled) == kept;
  }

  const FromPart& part_;
  SlotMap<std::uint16_t, std::uint16_t> kept_by_;  // input filled with NULLs -> the input it is kept against
};

}  // namespace

// Sorts a copy, since `written` must stay in statement order for `written_in_order`.
InputSlots FromPart::inputs() const {
  InputSlots out = written;
  std::sort(out.begin(), out.end());
  return out;
}

bool find_from_part(std::unique_ptr<ExprNode>& node, FromPart& part) {
  // A block's projection or sort is no FROM part: known before part is reset.
  if (!node || !can_head_from_part(node->operation)) return false;
  part = FromPart{};
  if (!collect(node, PlanOperation::restriction, part)) return false;
  // A slot belongs to one input only, so a slot met twice, here or inside a derived table below,
  // refuses the part.
  for (std::uint16_t slot : part.leaves)
    if (!part.input_of.emplace(slot, slot)) return false;
  for (const DerivedInput& d : part.derived)
    for (std::uint16_t slot : d.slots)
      if (!part.input_of.emplace(slot, d.key)) return false;
  return true;
}

bool conditions_plannable(const ExprNode& node, const FromPart& part) {
  ConditionCheck check(part);
  // `node` fills `kept_by_`, which `written_in_order` then reads, so the order of the two calls
  // matters.
  return check.node(node) && check.written_in_order();
}

}  // namespace brenvox::sql
