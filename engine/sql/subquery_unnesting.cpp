// Unnesting: checking a sub-query's shape, moving its tables into the
// enclosing block and building the derived table that replaces it.
#include "engine/sql/subquery_unnesting.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/sql/constant_tests.h"
#include "engine/sql/derived_tables.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {
namespace {

constexpr unsigned kExistsCode = 10;
constexpr OperatorWord kAnyBit = 1u << 24;

bool is_op(const OptimizerNode* n, unsigned group, unsigned code) {
  return n && n->kind == ValueKind::op && op_group(n->op) == group && op_code(n->op) == code;
}
bool is_own_column(const OptimizerNode* n) {
  return n && n->kind == ValueKind::column && n->table_slot != kComputedTable;
}

// What a value tree holds beyond literals and operators.
struct Contents {
  bool columns = false;   // columns of its own block
  bool subqueries = false;
  bool outer_here = false;   // references to the enclosing block
  bool outer_above = false;  // references to blocks further out
};

void scan(const OptimizerNode& n, unsigned level, Contents& c) {
  switch (n.kind) {
    case ValueKind::column: c.columns = true; break;
    case ValueKind::outer_column: (n.scope_level == level ? c.outer_here : c.outer_above) = true; break;
    case ValueKind::subquery: c.subqueries = true; return;
    default: break;
  }
  for (const auto& operand : n.operands)
    if (operand) scan(*operand, level, c);
}

Contents contents(const OptimizerNode* n, unsigned level) {
  Contents c;
  if (n) scan(*n, level, c);
  return c;
}

bool is_and(const OptimizerNode& n) { return is_op(&n, kLogical, kAndCode) && n.operands.size() == 2; }

void split_and(ValueNode n, std::vector<ValueNode>& out) {
  if (is_and(*n)) {
    split_and(std::move(n->operands[0]), out);
    split_and(std::move(n->operands[1]), out);
    return;
  }
  out.push_back(std::move(n));
}

ValueNode and_all(std::vector<ValueNode>& parts) {
  ValueNode out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    out = out ? operator_of(kBooleanResult, op_word::kAnd, std::move(*it), std::move(out)) : std::move(*it);
  parts.clear();
  return out;
}

// References to the enclosing block become its own columns.
void localize(OptimizerNode& n, unsigned level) {
  if (n.kind == ValueKind::outer_column && n.scope_level == level) {
    n.kind = ValueKind::column;
    n.table_slot = static_cast<std::uint16_t>(n.outer_slot);
    n.column = static_cast<std::uint16_t>(n.outer_column);
    n.scope_level = 0;
    n.outer_slot = n.outer_column = 0;
  }
  for (auto& operand : n.operands)
    if (operand) localize(*operand, level);
}

// One past the highest slot a block's tree uses (its computed columns,
// aggregate results and groupings); its sub-queries number their own.
std::uint16_t slots_after(const OptimizerNode& n) {
  std::uint16_t after = 1;
  if (n.kind == ValueKind::subquery) return after;
  if (n.kind == ValueKind::column && n.table_slot == kComputedTable) after = static_cast<std::uint16_t>(n.column + 1);
  for (const auto& operand : n.operands)
    if (operand) after = std::max(after, slots_after(*operand));
  return after;
}

std::uint16_t slots_after(const ExprNode& n) {
  std::uint16_t after = 1;
  const auto past = [&](std::uint16_t slot) { after = std::max(after, static_cast<std::uint16_t>(slot + 1)); };
  const auto value = [&](const OptimizerNode* v) {
    if (v) after = std::max(after, slots_after(*v));
  };
  if (n.operation == PlanOperation::grouping || n.operation == PlanOperation::group_aggregation) past(n.group_slot);
  value(n.condition.get());
  value(n.post_condition.get());
  for (const ProjectionEntry& e : n.projections) {
    if (e.table == kComputedTable) past(e.column);
    value(e.value.get());
  }
  for (const AggregateEntry& e : n.aggregates) {
    if (e.result_table == kComputedTable) past(e.result_column);
    value(e.argument.get());
  }
  for (const OrderEntry& o : n.order)
    if (o.table == kComputedTable) past(o.column);
  if (n.child) after = std::max(after, slots_after(*n.child));
  if (n.second_child) after = std::max(after, slots_after(*n.second_child));
  return after;
}

// One equality of the sub-query's WHERE between one of its columns and a
// value of the enclosing block.
struct Correlation {
  ValueNode inner;  // the sub-query's column
  ValueNode outer;  // the enclosing block's value
};

// A sub-query whose WHERE has been taken apart: its own conjuncts and its
// correlations. Once inspect succeeds, the rewrite either moves the
// sub-query (keep_own_where) or puts its WHERE back (decline).
class Candidate {
 public:
  Candidate(OptimizerNode& node, unsigned level) : node_(node), level_(level) {}

  // root: the operation the sub-query must have at its top.
  bool inspect(PlanOperation root) {
    ExprHolder* q = node_.subquery.get();
    if (!q || !q->plan || q->plan->operation != root) return false;
    ExprNode* below = q->plan->child.get();
    if (!below) return false;
    if (below->operation == PlanOperation::restriction) {
      where_ = below;
      below = below->child.get();
    }
    if (!from_only(below)) return false;
    // Only the WHERE may name anything of an enclosing block.
    for (const ProjectionEntry& e : q->plan->projections)
      if (blocks(contents(e.value.get(), level_))) return false;
    for (const AggregateEntry& e : q->plan->aggregates)
      if (blocks(contents(e.argument.get(), level_))) return false;
    return where_ ? correlations() : true;
  }

  ExprHolder& query() { return *node_.subquery; }
  std::vector<Correlation>& correlated() { return correlated_; }
  std::uint32_t table_count() const { return static_cast<std::uint32_t>(node_.subquery->tables.size()); }

  // Puts the sub-query's own conjuncts back; the correlations stay out.
  void keep_own_where() {
    if (!where_) return;
    where_->condition = own_.empty() ? boolean_literal(true) : and_all(own_);
  }

  // The sub-query stays as it was: its correlations go back too.
  void decline() {
    for (Correlation& k : correlated_)
      own_.push_back(operator_of(kBooleanResult, op_word::kEqual, std::move(k.inner), std::move(k.outer)));
    correlated_.clear();
    keep_own_where();
  }

  // The FROM part with its WHERE (when it keeps one), taken out of the tree.
  std::unique_ptr<ExprNode> take_input() {
    std::unique_ptr<ExprNode> input = std::move(node_.subquery->plan->child);
    if (where_ && is_const_true(*where_->condition)) input = std::move(input->child);
    return input;
  }

 private:
  static bool blocks(const Contents& c) { return c.outer_here || c.outer_above || c.subqueries; }

  // Tables and joins without correlations or sub-queries.
  bool from_only(const ExprNode* n) const {
    if (!n) return false;
    if (n->operation == PlanOperation::table_scan) return true;
    if (n->operation != PlanOperation::join) return false;
    if (blocks(contents(n->condition.get(), level_)) || blocks(contents(n->post_condition.get(), level_))) return false;
    return from_only(n->child.get()) && from_only(n->second_child.get());
  }

  // Splits the WHERE into the sub-query's own conjuncts and correlations;
  // false (and the WHERE unchanged) for any other reference outward.
  bool correlations() {
    std::vector<const OptimizerNode*> parts;
    collect(*where_->condition, parts);
    std::vector<bool> correlation(parts.size(), false);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Contents c = contents(parts[i], level_);
      if (c.subqueries || c.outer_above) return false;
      if (!c.outer_here) continue;
      if (!correlation_side(*parts[i])) return false;
      correlation[i] = true;
    }
    std::vector<ValueNode> conjuncts;
    split_and(std::move(where_->condition), conjuncts);
    for (std::size_t i = 0; i < conjuncts.size(); ++i) {
      if (!correlation[i]) {
        own_.push_back(std::move(conjuncts[i]));
        continue;
      }
      OptimizerNode& eq = *conjuncts[i];
      const int inner = *correlation_side(eq);
      correlated_.push_back({std::move(eq.operands[inner]), std::move(eq.operands[1 - inner])});
    }
    where_->condition = boolean_literal(true);
    return true;
  }

  static void collect(const OptimizerNode& n, std::vector<const OptimizerNode*>& out) {
    if (is_and(n) && n.operands[0] && n.operands[1]) {
      collect(*n.operands[0], out);
      collect(*n.operands[1], out);
      return;
    }
    out.push_back(&n);
  }

  // The operand that is the sub-query's column in `column = outer value`.
  std::optional<int> correlation_side(const OptimizerNode& p) const {
    if (p.kind != ValueKind::op || !is_plain_equal(p.op) || p.operands.size() != 2) return std::nullopt;
    for (int inner = 0; inner < 2; ++inner) {
      const Contents other = contents(p.operands[1 - inner].get(), level_);
      if (is_own_column(p.operands[inner].get()) && !other.columns && !other.subqueries && other.outer_here)
        return inner;
    }
    return std::nullopt;
  }

  OptimizerNode& node_;
  unsigned level_;
  ExprNode* where_ = nullptr;
  std::vector<ValueNode> own_;
  std::vector<Correlation> correlated_;
};

class Unnesting {
 public:
  Unnesting(UnnestingScope& scope, BlockPredicates& predicates) : s_(scope), predicates_(predicates) {}

  void predicate(ValueNode p) {
    if (semi_join(p) || any_comparison(p) || correlated_aggregate(p)) return;
    uncorrelated_aggregates(*p);
    add_predicate(std::move(p), predicates_);
  }

 private:
  // x IN (SELECT y ...), EXISTS and NOT EXISTS.
  bool semi_join(ValueNode& p) {
    const bool in = p->kind == ValueKind::op && op_group(p->op) == kSearchComparison && op_code(p->op) == kEqualCode &&
                    (p->op & kAnyBit) && !op_negated(p->op) && p->operands.size() == 2;
    const bool exists = is_op(p.get(), kComparison, kExistsCode) && p->operands.size() == 1;
    if (!in && !exists) return false;
    OptimizerNode* q = p->operands[in ? 1 : 0].get();
    if (!q || q->kind != ValueKind::subquery) return false;
    if (in && !movable_outer(p->operands[0].get())) return false;
    Candidate c(*q, s_.level);
    if (!fits(c, PlanOperation::projection)) return false;
    if (in) {
      ExprNode& top = *c.query().plan;
      if (top.projections.size() != 1 || !is_own_column(top.projections[0].value.get())) return c.decline(), false;
      c.correlated().push_back({std::move(top.projections[0].value), std::move(p->operands[0])});
    }
    if (c.correlated().empty()) return c.decline(), false;
    const bool anti = exists && op_negated(p->op);
    std::vector<ValueNode> joins;
    move_tables(c);
    join_grouped(c, nullptr, anti ? op_word::kLeftOuterEqual : op_word::kEqual, joins);
    if (anti) joins.push_back(operator_of(kBooleanResult, op_word::kIsNull, copy_column(*joins[0]->operands[1])));
    for (ValueNode& j : joins) add_predicate(std::move(j), predicates_);
    return true;
  }

  // x op ANY (SELECT y ...) with op one of >, <, <=, >=: the least or
  // greatest y decides, also over no rows (the comparison is then
  // unknown, which drops the row as FALSE does).
  bool any_comparison(ValueNode& p) {
    if (p->kind != ValueKind::op || op_group(p->op) != kSearchComparison || !(p->op & kAnyBit) ||
        p->operands.size() != 2)
      return false;
    const unsigned code = op_code(p->op);
    if (code != kGreaterCode && code != kLessCode) return false;
    OptimizerNode* q = p->operands[1].get();
    if (!q || q->kind != ValueKind::subquery || !movable_outer(p->operands[0].get())) return false;
    Candidate c(*q, s_.level);
    if (!fits(c, PlanOperation::projection)) return false;
    ExprNode& top = *c.query().plan;
    if (top.projections.size() != 1 || !top.projections[0].value) return c.decline(), false;
    // > ANY needs the least value to be beaten; <= ANY the greatest.
    const bool least = (code == kGreaterCode) != op_negated(p->op);
    move_tables(c);
    AggregateEntry entry;
    entry.function = least ? kMin : kMax;
    entry.argument = std::move(top.projections[0].value);
    const TypeWord type = entry.argument->type;
    std::vector<ValueNode> joins;
    const std::uint16_t slot = c.correlated().empty() ? join_single_row(c, std::move(entry))
                                                       : join_grouped(c, &entry, op_word::kEqual, joins);
    const OperatorWord plain = (p->op & ~(kAnyBit | (15u << 19))) | (kComparison << 19);
    ValueNode outer = std::move(p->operands[0]);
    localize(*outer, s_.level);
    joins.push_back(operator_of(kBooleanResult, plain, std::move(outer), computed_column(type, slot)));
    for (ValueNode& j : joins) add_predicate(std::move(j), predicates_);
    return true;
  }

  // x op (SELECT MAX(y) ... WHERE z = outer value): the aggregate per
  // group of z, joined on z. Where no row matches, the sub-query's NULL
  // makes the comparison unknown and the join drops the row alike; a
  // COUNT would be 0 there, so it stays a sub-query.
  bool correlated_aggregate(ValueNode& p) {
    if (p->kind != ValueKind::op || op_group(p->op) != kComparison || p->operands.size() != 2) return false;
    const unsigned code = op_code(p->op);
    if (code < kGreaterCode || code > kEqualCode) return false;
    for (int side = 0; side < 2; ++side) {
      OptimizerNode* q = p->operands[side].get();
      if (!q || q->kind != ValueKind::subquery || !movable_outer(p->operands[1 - side].get())) continue;
      Candidate c(*q, s_.level);
      if (!fits(c, PlanOperation::aggregation)) continue;
      ExprNode& top = *c.query().plan;
      if (c.correlated().empty() || top.aggregates.size() != 1 || top.aggregates[0].function == kCount ||
          top.aggregates[0].function == kCarryColumn) {
        c.decline();
        continue;
      }
      move_tables(c);
      AggregateEntry entry = std::move(top.aggregates[0]);
      const TypeWord type = q->type;
      std::vector<ValueNode> joins;
      const std::uint16_t slot = join_grouped(c, &entry, op_word::kEqual, joins);
      p->operands[side] = computed_column(type, slot);
      localize(*p, s_.level);
      add_predicate(std::move(p), predicates_);
      for (ValueNode& j : joins) add_predicate(std::move(j), predicates_);
      return true;
    }
    return false;
  }

  // An uncorrelated sub-query with one aggregate and no GROUP BY has
  // exactly one row: it becomes a derived table of one row wherever it
  // stands in the predicate.
  void uncorrelated_aggregates(OptimizerNode& n) {
    for (auto& operand : n.operands) {
      if (!operand) continue;
      if (operand->kind != ValueKind::subquery) {
        uncorrelated_aggregates(*operand);
        continue;
      }
      if (!takes_single_value(n)) continue;
      Candidate c(*operand, s_.level);
      if (!fits(c, PlanOperation::aggregation)) continue;
      if (!c.correlated().empty() || c.query().plan->aggregates.size() != 1) {
        c.decline();
        continue;
      }
      const TypeWord type = operand->type;
      move_tables(c);
      std::unique_ptr<ExprNode> derived = std::move(c.query().plan);
      const std::uint16_t slot = derived->aggregates[0].result_column;
      join(std::move(derived));
      operand = computed_column(type, slot);
    }
  }

  // Whether an operand of n may be a value rather than a sub-query: not
  // under IN, ANY, ALL, EXISTS or FOR, which read a sub-query's rows.
  static bool takes_single_value(const OptimizerNode& n) {
    if (n.kind == ValueKind::conversion) return true;
    if (n.kind != ValueKind::op || op_group(n.op) == kSearchComparison) return false;
    return op_group(n.op) != kComparison || op_code(n.op) < kExistsCode;
  }

  // The sub-query has the shape and fits the block's slots; its WHERE is
  // then taken apart (decline puts it back).
  bool fits(Candidate& c, PlanOperation root) {
    if (s_.holder.tables.size() + c.table_count() > kMaxTableSlots) return false;
    return c.inspect(root);
  }

  // The enclosing block's operand: no sub-query, nothing from further out.
  bool movable_outer(const OptimizerNode* n) const {
    const Contents c = contents(n, s_.level);
    return n && !c.subqueries && !c.outer_above && n->kind != ValueKind::list;
  }

  // The sub-query's tables and slots move past the block's own.
  void move_tables(Candidate& c) {
    ExprHolder& q = c.query();
    const auto base = static_cast<std::uint16_t>(s_.holder.tables.size());
    const std::uint16_t slots = next_slot();
    c.keep_own_where();
    const std::uint16_t used = slots_after(*q.plan);
    renumber_derived(q, base, slots);
    for (Correlation& k : c.correlated()) {
      k.inner->table_slot = static_cast<std::uint16_t>(k.inner->table_slot + base);
      localize(*k.outer, s_.level);
    }
    s_.holder.tables.insert(s_.holder.tables.end(), q.tables.begin(), q.tables.end());
    next_slot_ = static_cast<std::uint16_t>(slots + used);
    if (s_.holder.result) s_.holder.result->slots = next_slot_;
  }

  // The block's first free slot: past every slot its tree uses, and past
  // what its result description has handed out.
  std::uint16_t next_slot() {
    if (next_slot_ == 0) {
      next_slot_ = slots_after(*s_.holder.plan);
      if (s_.holder.result) next_slot_ = std::max(next_slot_, s_.holder.result->slots);
    }
    return next_slot_;
  }

  std::uint16_t new_slot() {
    const std::uint16_t slot = next_slot();
    next_slot_ = static_cast<std::uint16_t>(slot + 1);
    if (s_.holder.result) s_.holder.result->slots = next_slot_;
    return slot;
  }

  void join(std::unique_ptr<ExprNode> derived) {
    auto j = std::make_unique<ExprNode>();
    j->operation = PlanOperation::join;
    j->child = std::move(s_.from);
    j->second_child = std::move(derived);
    j->post_condition = boolean_literal(true);
    s_.from = std::move(j);
  }

  // One row holding the aggregate; its result slot. The sub-query's
  // tables have moved (move_tables) before any part of it is taken.
  std::uint16_t join_single_row(Candidate& c, AggregateEntry entry) {
    auto node = std::make_unique<ExprNode>();
    node->operation = PlanOperation::aggregation;
    node->child = c.take_input();
    entry.result_table = kComputedTable;
    entry.result_column = new_slot();
    const std::uint16_t slot = entry.result_column;
    node->aggregates.push_back(std::move(entry));
    join(std::move(node));
    return slot;
  }

  // One row per group of the correlated columns (and the aggregate, if
  // any); each correlation becomes `outer link inner`. Gives the
  // aggregate's result slot.
  std::uint16_t join_grouped(Candidate& c, AggregateEntry* aggregate, OperatorWord link,
                             std::vector<ValueNode>& joins) {
    const std::uint16_t group_slot = new_slot();
    auto grouping = std::make_unique<ExprNode>();
    grouping->operation = PlanOperation::grouping;
    grouping->child = c.take_input();
    grouping->group_marker = kNoGroupMarker;
    grouping->group_slot = group_slot;
    auto node = std::make_unique<ExprNode>();
    node->operation = PlanOperation::group_aggregation;
    node->group_marker = kNoGroupMarker;
    node->group_slot = group_slot;
    for (Correlation& k : c.correlated()) {
      const GroupColumn g{k.inner->table_slot, k.inner->column};
      const bool seen = std::any_of(grouping->group_columns.begin(), grouping->group_columns.end(),
                                    [&](const GroupColumn& h) { return h.table == g.table && h.column == g.column; });
      if (!seen) {
        grouping->group_columns.push_back(g);
        AggregateEntry carry;
        carry.function = kCarryColumn;
        carry.argument = copy_column(*k.inner);
        carry.result_table = g.table;
        carry.result_column = g.column;
        node->aggregates.push_back(std::move(carry));
      }
      joins.push_back(operator_of(kBooleanResult, link, std::move(k.outer), std::move(k.inner)));
    }
    std::uint16_t slot = 0;
    if (aggregate) {
      aggregate->result_table = kComputedTable;
      aggregate->result_column = slot = new_slot();
      node->aggregates.push_back(std::move(*aggregate));
    }
    node->child = std::move(grouping);
    join(std::move(node));
    return slot;
  }

  static ValueNode copy_column(const OptimizerNode& column) {
    auto n = std::make_unique<OptimizerNode>();
    n->kind = ValueKind::column;
    n->type = column.type;
    n->table_slot = column.table_slot;
    n->column = column.column;
    n->domain = column.domain;
    return n;
  }

  static ValueNode computed_column(TypeWord type, std::uint16_t slot) {
    auto n = std::make_unique<OptimizerNode>();
    n->kind = ValueKind::column;
    n->type = type;
    n->table_slot = kComputedTable;
    n->column = slot;
    return n;
  }

  UnnestingScope& s_;
  BlockPredicates& predicates_;
  std::uint16_t next_slot_ = 0;
};

}  // namespace

namespace {

bool holds_subquery(const OptimizerNode& n) {
  if (n.kind == ValueKind::subquery) return true;
  for (const ValueNode& o : n.operands)
    if (o && holds_subquery(*o)) return true;
  return false;
}

}  // namespace

void unnest_subqueries(UnnestingScope& scope, BlockPredicates& predicates) {
  // Most blocks have no sub-query: their predicates stay as classified.
  // A predicate with one is never placed on its tables.
  const auto with_subquery = [](const ClassifiedPredicate& p) {
    const bool unplaced = p.kind == PredicateClass::pending || p.kind == PredicateClass::subquery;
    return unplaced && p.node && holds_subquery(*p.node);
  };
  if (std::none_of(predicates.predicates.begin(), predicates.predicates.end(), with_subquery)) return;
  ClassifiedPredicates taken = std::move(predicates.predicates);
  predicates.predicates.clear();
  Unnesting unnesting(scope, predicates);
  for (ClassifiedPredicate& p : taken) unnesting.predicate(std::move(p.node));
}

}  // namespace brenvox::sql
