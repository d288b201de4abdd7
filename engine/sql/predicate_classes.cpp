// Sorting WHERE conjuncts by the tables they read.
#include "engine/sql/predicate_classes.h"

#include <algorithm>
#include <utility>

#include "engine/sql/constant_tests.h"
#include "engine/sql/node_compare.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {
namespace {

// Bit 25 marks a column compared with literals.
constexpr OperatorWord kColumnWithLiteralsBit = 1u << 25;

// The tables a value tree reads in its own block: the first one, and
// whether there are more. Classes ask no more than that, and a tree is
// walked for every conjunct of every WHERE, so nothing is allocated.
struct TableSet {
  // Meaningful only while count is not 0, since slot 0 is a real table too.
  TableSlot first = 0;
  std::uint8_t count = 0;  // 0, 1, or 2 for two or more
  bool subquery = false;
  bool computed = false;  // a computed column: its table is not known here

  // Adding 3, 3, 5 leaves first at 3 and count going 1, 1, 2. Once at 2 the count stays there, and
  // the second slot is not recorded.
  void add(TableSlot slot) {
    if (count == 0) {
      first = slot;
      count = 1;
    } else if (slot != first) {
      count = 2;
    }
  }
  // The other set's second slot was not kept, so its count of 2 is carried over by hand: {first 1,
  // count 1} merged with {first 1, count 2} would otherwise stay at one table.
  void merge(const TableSet& other) {
    if (other.count != 0) add(other.first);
    if (other.count > 1) count = 2;
    subquery = subquery || other.subquery;
    computed = computed || other.computed;
  }
  bool one_table() const { return count == 1; }
  bool placeable() const { return !subquery && !computed; }
};

// The input that computes a virtual column, when a derived table gives it.
const TableSlot* input_of_virtual(const VirtualColumnInputs* virtual_inputs, std::uint16_t column) {
  return virtual_inputs ? virtual_inputs->find(column) : nullptr;
}

// Adds to set without clearing it, so operands accumulate across the recursion.
void collect_tables(const OptimizerNode& n, const VirtualColumnInputs* virtual_inputs, TableSet& set) {
  switch (n.kind) {
    case ValueKind::column:
      // A column of the computed table names no input by itself. Only the virtual column map can
      // tie it to one; failing that, the whole tree becomes unplaceable.
      if (n.table_slot != kComputedTable) set.add(n.table_slot);
      else if (const TableSlot* input = input_of_virtual(virtual_inputs, n.column)) set.add(*input);
      else set.computed = true;
      return;
    // The walk stops here, so tables of the inner block are not mistaken for tables of this one.
    case ValueKind::subquery:
      set.subquery = true;
      return;
    default:
      break;
  }
  for (const auto& operand : n.operands)
    if (operand) collect_tables(*operand, virtual_inputs, set);
}

// A null tree gives the empty set, which counts as placeable with no table.
TableSet tables_of(const OptimizerNode* n, const VirtualColumnInputs* virtual_inputs) {
  TableSet set;
  if (n) collect_tables(*n, virtual_inputs, set);
  return set;
}

bool is_column(const OptimizerNode* n) { return n && n->kind == ValueKind::column; }
bool is_constant(const OptimizerNode* n) {
  return n && (n->kind == ValueKind::literal || n->kind == ValueKind::array_literal);
}
bool is_subquery(const OptimizerNode* n) { return n && n->kind == ValueKind::subquery; }

// Both slots are set to the one table, so second is never a stray 0.
ClassifiedPredicate one_table(ValueNode node, PredicateClass kind, TableSlot slot) {
  return ClassifiedPredicate{std::move(node), kind, slot, slot, false, false};
}

ClassifiedPredicate pending(ValueNode node) { return ClassifiedPredicate{std::move(node)}; }

// A comparison (groups 2 and 5) between two tables, the lower slot first.
ClassifiedPredicate pair(ValueNode node, const TableSet& left, const TableSet& right) {
  OptimizerNode& n = *node;
  const TableSlot u = left.first, v = right.first;
  const unsigned code = op_code(n.op);
  const bool swappable = op_group(n.op) == kComparison && n.operands.size() == 2 && code >= kGreaterCode &&
                         code <= kFullOuterCode;
  // Swapping operands alone would change the meaning, so the operator is mirrored with them: with
  // slots 2 and 1, t2.a > t1.b becomes t1.b < t2.a.
  if (swappable && v < u) {
    std::swap(n.operands[0], n.operands[1]);
    n.op = mirror_comparison(n.op);
  }
  ClassifiedPredicate p{nullptr, PredicateClass::pair_other, std::min(u, v), std::max(u, v), false, false};
  const bool left_computed = !is_column(n.operands[0].get()), right_computed = !is_column(n.operands[1].get());
  p.computed_first = u < v ? left_computed : right_computed;
  p.computed_second = u < v ? right_computed : left_computed;
  // A negated equality matches rows that differ, so it stays pair_other although its code lies in
  // the join range.
  const bool join = op_group(n.op) == kComparison && !op_negated(n.op) && code >= kEqualCode &&
                    code <= kFullOuterCode && n.operands.size() == 2;
  if (join) p.kind = PredicateClass::join;
  p.node = std::move(node);
  return p;
}

ClassifiedPredicate classify_comparison(ValueNode node, const VirtualColumnInputs* virtual_inputs) {
  const OptimizerNode& n = *node;
  const std::size_t count = n.operands.size();
  if (count == 0 || !n.operands[0]) return pending(std::move(node));
  // Tested before any table is collected, because a sub-query makes its side unplaceable and would
  // end as pending. A sub-query as the first of two operands is not caught here and does end that
  // way.
  if ((count == 1 && is_subquery(n.operands[0].get())) || (count >= 2 && is_subquery(n.operands[1].get()))) {
    ClassifiedPredicate p = pending(std::move(node));
    p.kind = PredicateClass::subquery;
    return p;
  }
  const TableSet left = tables_of(n.operands[0].get(), virtual_inputs);
  TableSet right;
  // Everything after the first operand counts as one right side. With t1.a against t2.b and t2.c
  // the right side is one table, but three operands rule out a pair and the predicate is left
  // pending.
  for (std::size_t i = 1; i < count; ++i) right.merge(tables_of(n.operands[i].get(), virtual_inputs));
  if (!left.placeable() || !right.placeable()) return pending(std::move(node));
  if (left.one_table() && right.one_table() && left.first != right.first && count == 2)
    return pair(std::move(node), left, right);
  // Reached when both sides read the same table or a side reads none. t1.a = t1.b and 5 = t1.a
  // both merge to one table; 5 = 5 merges to none and is pending.
  TableSet all = left;
  all.merge(right);
  if (!all.one_table()) return pending(std::move(node));
  const TableSlot slot = all.first;
  bool literals = true;
  for (std::size_t i = 1; i < count; ++i) literals = literals && is_constant(n.operands[i].get());
  // The column must be the first operand: 5 = t1.a is filed as single_table. With a single operand
  // the loop never runs, so a lone column counts as a restriction.
  if (is_column(n.operands[0].get()) && literals) {
    node->op |= kColumnWithLiteralsBit;
    return one_table(std::move(node), PredicateClass::restriction, slot);
  }
  return one_table(std::move(node), PredicateClass::single_table, slot);
}

ClassifiedPredicate classify(ValueNode node, const VirtualColumnInputs* virtual_inputs) {
  if (node->kind != ValueKind::op) return pending(std::move(node));
  const unsigned group = op_group(node->op);
  if (group == kComparison || group == kSearchComparison) return classify_comparison(std::move(node), virtual_inputs);
  if (group == kLogical && op_code(node->op) == kOrCode) {
    // An OR cannot be split into conjuncts, so it is placed whole, and only if all its branches
    // together read one table.
    const TableSet tables = tables_of(node.get(), virtual_inputs);
    if (tables.placeable() && tables.one_table())
      return one_table(std::move(node), PredicateClass::single_table, tables.first);
  }
  return pending(std::move(node));
}

// Both operands must be present, since the callers dereference them unchecked.
bool is_and(const OptimizerNode& n) {
  return n.kind == ValueKind::op && op_group(n.op) == kLogical && op_code(n.op) == kAndCode && n.operands.size() == 2 &&
         n.operands[0] && n.operands[1];
}

void split_conjuncts(ValueNode node, BlockPredicates& predicates) {
  // Left before right keeps the written order: (a AND b) AND c is filed as a, b, c.
  if (is_and(*node)) {
    split_conjuncts(std::move(node->operands[0]), predicates);
    split_conjuncts(std::move(node->operands[1]), predicates);
    return;
  }
  // TRUE adds nothing to an AND, so it is dropped; a condition that is only TRUE files no
  // predicate.
  if (is_const_true(*node)) return;
  // The constant is still filed below, so the rejoined condition keeps rejecting rows.
  if (is_const_not_true(*node)) predicates.no_index = true;
  add_predicate(std::move(node), predicates);
}

bool is_pair_class(PredicateClass k) { return k == PredicateClass::join || k == PredicateClass::pair_other; }

}  // namespace

void add_predicate(ValueNode predicate, BlockPredicates& predicates) {
  ClassifiedPredicate p = classify(std::move(predicate), predicates.virtual_inputs);
  if (is_pair_class(p.kind)) {
    // Operands were already put in slot order, so t2.b = t1.a is found equal to a held t1.a =
    // t2.b. Held entries must still own their nodes, as they are dereferenced here.
    for (const ClassifiedPredicate& held : predicates.predicates)
      if (held.kind == p.kind && held.first == p.first && held.second == p.second &&
          expr_node_compare(*held.node, *p.node) == 0)
        return;
  }
  predicates.predicates.push_back(std::move(p));
}

void classify_conjuncts(ValueNode condition, BlockPredicates& predicates) {
  if (condition) split_conjuncts(std::move(condition), predicates);
}

namespace {

// Whether n's conjuncts are the kept ones from next on, next moved past them.
bool same_conjuncts(const OptimizerNode& n, const ClassifiedWhere::Conjunct*& next,
                    const ClassifiedWhere::Conjunct* end) {
  // The left side must run first, because it advances next to where the right side's conjuncts
  // begin.
  if (is_and(n)) return same_conjuncts(*n.operands[0], next, end) && same_conjuncts(*n.operands[1], next, end);
  // Compares addresses, not contents: a rebuilt conjunct with equal text does not match.
  return next != end && (next++)->node == &n;
}

// Has no end check on kept, so describes() must have held for this same condition. It must split
// ANDs exactly as same_conjuncts does.
void take_conjuncts(ValueNode node, const ClassifiedWhere::Conjunct*& kept, BlockPredicates& predicates) {
  if (is_and(*node)) {
    take_conjuncts(std::move(node->operands[0]), kept, predicates);
    take_conjuncts(std::move(node->operands[1]), kept, predicates);
    return;
  }
  predicates.predicates.push_back(one_table(std::move(node), kept->kind, kept->slot));
  ++kept;
}

}  // namespace

bool describes(const ClassifiedWhere& kept, const ExprNode& where) {
  if (kept.where != &where || !where.condition || where.post_condition) return false;
  const ClassifiedWhere::Conjunct* next = kept.conjuncts.begin();
  // Every kept conjunct must be used up: three kept against a condition of two is refused.
  return same_conjuncts(*where.condition, next, kept.conjuncts.end()) && next == kept.conjuncts.end();
}

void take_classified(ValueNode condition, const ClassifiedWhere& kept, BlockPredicates& predicates) {
  const ClassifiedWhere::Conjunct* next = kept.conjuncts.begin();
  take_conjuncts(std::move(condition), next, predicates);
}

// Walking backwards nests to the right while keeping the order: a, b, c becomes a AND (b AND c).
ValueNode rejoin_predicates(BlockPredicates& predicates) {
  ValueNode condition;
  for (auto it = predicates.predicates.rbegin(); it != predicates.predicates.rend(); ++it)
    condition = condition ? operator_of(kBooleanType, op_word::kAnd, std::move(it->node), std::move(condition))
                          : std::move(it->node);
  // The entries' nodes have been moved out, so they must not remain; a second call then returns
  // TRUE.
  predicates.predicates.clear();
  return condition ? std::move(condition) : boolean_literal(true);
}

}  // namespace brenvox::sql
