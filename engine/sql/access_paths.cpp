// Index candidates, their scores, the choice of the best, and the plan of
// a base table built around it.
#include "engine/sql/access_paths.h"

#include <algorithm>

#include "engine/sql/constant_tests.h"
#include "engine/sql/expression_simplifier.h"
#include "engine/sql/simplify_nodes.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/value.h"

namespace brenvox::sql {
namespace {

// A varchar literal's characters follow its 2-byte length.
constexpr std::size_t kCountedPrefix = 2;

// The column sets of a slot's restrictions that candidates are measured by.
struct RestrictedColumns {
  ColumnSet any, equal, prefix;
};

bool plain_operator(OperatorWord o) {
  return !op_negated(o) && !op_quantified_any(o) && !op_composite(o) && op_count(o) == 2 && op_group(o) == kComparison;
}

// A pattern whose first character is a fixed one bounds an index range.
bool has_fixed_prefix(const OptimizerNode& pattern) {
  if (pattern.kind != ValueKind::literal || pattern.is_null) return false;
  const unsigned storage = type_storage(pattern.type);
  std::size_t first = 0;
  if (storage == SC_VARCHAR)
    first = kCountedPrefix;
  else if (storage != SC_CHAR)
    return false;
  note_plan_read(pattern);
  if (pattern.value.size() <= first) return false;
  const std::size_t length = storage == SC_VARCHAR ? counted_length(pattern.value.data()) : pattern.value.size();
  if (length == 0) return false;
  const char c = static_cast<char>(pattern.value[first]);
  return c != '*' && c != '?' && c != '\0';
}

RestrictedColumns restricted_columns(const PlanningState& state, std::uint16_t slot) {
  RestrictedColumns out;
  const SlotPredicates* lists = state.predicates.slots.find(slot);
  if (!lists) return out;
  for (const ValueNode& p : lists->restrictions) {
    const std::uint16_t column = p->operands[0]->column;
    if (column == 0 || column > kSlotCount) continue;
    out.any.set(column - 1);
    if (plain_operator(p->op) && op_code(p->op) == kEqualCode) out.equal.set(column - 1);
    if (plain_operator(p->op) && op_code(p->op) == kLikeCode && has_fixed_prefix(*p->operands[1]))
      out.prefix.set(column - 1);
  }
  return out;
}

bool index_is_unique(const CatalogIndex& index, const TableAccessFacts& facts) {
  ColumnSet columns;
  for (std::uint16_t c : index.columns) columns.set(c - 1);
  return columns_cover_table_key(columns, facts);
}

// Measures one index; false when its columns are not the table's.
bool measure(const CatalogIndex& index, const TableAccessFacts& facts, const TableAccessInfo& info,
             const RestrictedColumns& r, IndexCandidate& c) {
  c = IndexCandidate{};
  c.index = &index;
  for (std::uint16_t column : index.columns)
    if (column == 0 || column > facts.column_types.size()) return false;
  c.unique = index_is_unique(index, facts);
  std::size_t wanted = info.order.size();
  bool equal_run = true, range_run = true, any_run = true;
  for (std::uint16_t column : index.columns) {
    const std::size_t bit = column - 1;
    const bool equal = r.equal.test(bit), range = equal || r.prefix.test(bit), any = range || r.any.test(bit);
    if ((equal_run = equal_run && equal)) ++c.equality_count;
    if ((range_run = range_run && range)) ++c.range_count;
    if ((any_run = any_run && any)) ++c.any_count;
    if (wanted != 0) {
      if (info.join_columns.test(bit)) {
        ++c.order_match;
        --wanted;
      } else if (c.order_match == 0 && equal) {
        ++c.equality_prefix;
      } else {
        wanted = 0;
      }
    }
    c.key_length = static_cast<std::uint16_t>(c.key_length + type_length(facts.column_types[bit]));
  }
  return static_cast<double>(c.any_count) / static_cast<double>(c.key_count()) >= kCandidateShare || c.order_match != 0;
}

bool whole_unique(const IndexCandidate& c) { return c.unique && c.equality_count == c.key_count(); }

// Whether c is better than the best so far, b.
bool better(const IndexCandidate& c, const IndexCandidate& b) {
  if (whole_unique(c)) return true;
  if (whole_unique(b)) return false;
  const auto k_c = static_cast<unsigned>(c.key_count()), k_b = static_cast<unsigned>(b.key_count());
  const double range_c = key_match_score(c.range_count, k_c, c.unique);
  const double range_b = key_match_score(b.range_count, k_b, b.unique);
  if (range_c != range_b) return range_c > range_b;
  const double any_c = key_match_score(c.any_count, k_c, c.unique), any_b = key_match_score(b.any_count, k_b, b.unique);
  if (any_c != any_b) return any_c > any_b;
  if (c.order_match != b.order_match) return c.order_match > b.order_match;
  if (c.key_length != b.key_length) return c.key_length < b.key_length;
  return c.key_count() < b.key_count();
}

// The info's order entries that the index gives come first, in key order.
void order_entries_by_index(TableAccessInfo& info, const IndexCandidate& c) {
  std::vector<std::uint16_t> ordered;
  for (std::size_t i = c.equality_prefix; i < c.key_count(); ++i) {
    const std::uint16_t column = c.index->columns[i];
    if (std::find(info.order.begin(), info.order.end(), column) == info.order.end()) break;
    ordered.push_back(column);
  }
  for (std::uint16_t column : info.order)
    if (std::find(ordered.begin(), ordered.end(), column) == ordered.end()) ordered.push_back(column);
  info.order = std::move(ordered);
}

// A pair's order entries go in pairs, one column of each side per join
// predicate: once the leading side's entries follow its index, the other
// side's follow them, so that both sides are sorted alike.
void align_entry_order(TableAccessInfo& lead, const IndexCandidate& c, TableAccessInfo& other) {
  const std::vector<std::uint16_t> lead_before = lead.order, other_before = other.order;
  order_entries_by_index(lead, c);
  std::vector<std::uint16_t> lead_after, other_after;
  std::vector<bool> used(lead_before.size(), false);
  for (std::uint16_t column : lead.order)
    for (std::size_t k = 0; k < lead_before.size() && k < other_before.size(); ++k)
      if (!used[k] && lead_before[k] == column) {
        used[k] = true;
        lead_after.push_back(column);
        other_after.push_back(other_before[k]);
      }
  lead.order = std::move(lead_after);
  other.order = std::move(other_after);
}

// How many of the entries, in their order, the index's key columns after
// its equality prefix give.
std::uint16_t entries_in_key_order(const TableAccessInfo& info, const IndexCandidate& c) {
  std::uint16_t matched = 0;
  for (std::size_t i = c.equality_prefix; i < c.key_count() && matched < info.order.size(); ++i, ++matched)
    if (c.index->columns[i] != info.order[matched]) break;
  return matched;
}

// A condition the planner puts together from a block's predicates. A lone
// predicate is one of the block's simplified conditions and stays as it
// is; an AND of several is a new tree, where predicates that stood apart
// may now meet (a contradiction, a duplicate), and is simplified.
ErrorCode simplify_combined(ValueNode& condition) {
  if (!condition || !is_operator(condition.get(), kLogical, kAndCode)) return 0;
  return opt_walk_tree(condition, WalkContext{true, 0});
}

bool uses_key_column(const OptimizerNode& p, const IndexCandidate& c) {
  const std::uint16_t column = p.operands[0]->column;
  if (c.key_count() == 1) return column == c.index->columns[0];
  return std::find(c.index->columns.begin(), c.index->columns.end(), column) != c.index->columns.end();
}

// The index leaf of the candidate, with the restrictions it can use; none
// when they fold to a constant that is not TRUE (the no-index flag is then
// raised: no row can qualify).
ErrorCode opt_index_choice(PlanningState& state, const IndexCandidate& c, std::uint16_t slot, PlanPtr& leaf) {
  PredicateList& restrictions = state.predicates.slots[slot].restrictions;
  const auto used_by_key = [&](const ValueNode& p) { return uses_key_column(*p, c); };
  ValueNode condition;
  if (std::all_of(restrictions.begin(), restrictions.end(), used_by_key)) {
    condition = and_all(restrictions);
  } else {
    PredicateList used, kept;
    for (ValueNode& p : restrictions) (used_by_key(p) ? used : kept).push_back(std::move(p));
    restrictions = std::move(kept);
    condition = and_all(used);
  }
  if (ErrorCode e = simplify_combined(condition)) return e;
  if (condition && condition->kind == ValueKind::literal && !is_const_true(*condition)) state.no_index = true;
  if (state.no_index) return 0;
  const TableReference& table = state.holder->tables[slot];
  leaf = std::make_unique<ExprNode>();
  leaf->operation = PlanOperation::index_access;
  leaf->properties = std::uint32_t{slot} << access_bit::kSlotShift;
  leaf->index = {table.database,
                 c.index->number,
                 slot,
                 0,
                 static_cast<std::uint8_t>(c.equality_count),
                 static_cast<std::uint8_t>(c.equality_prefix),
                 static_cast<std::uint8_t>(whole_unique(c) ? 1 : 0),
                 0};
  leaf->condition = std::move(condition);
  return 0;
}

PlanPtr scan_leaf(std::uint16_t slot) {
  auto leaf = std::make_unique<ExprNode>();
  leaf->operation = PlanOperation::table_scan;
  leaf->properties = std::uint32_t{slot} << access_bit::kSlotShift;
  leaf->leaf = {slot, 0, kScanAccess};
  return leaf;
}

// The table leaf of the slot, or the index leaf that reads it: the index
// gives its rows' identifiers and the table's rows are fetched by them. The
// fetch is no node of its own, since the dataserver reads an index leaf as
// its table; the leaf takes the two virtual column numbers the fetch
// stands on (see fetched_row_column).
PlanPtr index_or_table_leaf(PlanningState& state, std::uint16_t slot, PlanPtr index_leaf) {
  if (!index_leaf) return scan_leaf(slot);
  index_leaf->index.rowid_column = (*state.next_virtual)--;
  --*state.next_virtual;
  index_leaf->properties |= access_bit::kRowIdentifier | access_bit::kFetchByRowId;
  return index_leaf;
}

ErrorCode opt_add_restriction_filter(PlanningState& state, std::uint16_t slot, PlanPtr& plan) {
  if (!state.has_predicates(slot) && !state.no_index) return 0;
  auto filter = std::make_unique<ExprNode>();
  filter->operation = PlanOperation::restriction;
  filter->properties = std::uint32_t{slot} << access_bit::kSlotShift;
  SlotPredicates& lists = state.predicates.slots[slot];
  if (state.no_index) {
    filter->condition = boolean_literal(false);
    filter->properties |= access_bit::kNoIndex;
    lists.restrictions.clear();
    lists.others.clear();
  } else {
    filter->condition = and_of(and_all(lists.restrictions), and_all(lists.others));
    if (ErrorCode e = simplify_combined(filter->condition)) return e;
  }
  filter->child = std::move(plan);
  plan = std::move(filter);
  return 0;
}

// The table's computed join values, over its rows once they are filtered.
void add_computed_columns(PlanningState& state, TableAccessInfo& info, PlanPtr& plan) {
  std::vector<ProjectionEntry>* computed = state.computed.find(info.slot);
  if (!computed || computed->empty()) return;
  info.properties |= access_bit::kComputedColumns;
  auto projection = std::make_unique<ExprNode>();
  projection->operation = PlanOperation::projection;
  projection->properties = access_bit::kComputedColumns;
  projection->projections = std::move(*computed);
  projection->child = std::move(plan);
  plan = std::move(projection);
  state.computed.erase(info.slot);
}

PlanPtr sort_over(PlanPtr plan, const TableAccessInfo& info) {
  auto sort = std::make_unique<ExprNode>();
  sort->operation = PlanOperation::sort;
  sort->properties = info.properties;
  for (std::uint16_t column : info.order) sort->order.push_back({0, 0, info.slot, column, 0});
  sort->child = std::move(plan);
  return sort;
}

// The rest of a base table's plan once its index (if any) is chosen.
ErrorCode finish_base_table(PlanningState& state, TableAccessInfo& info, const IndexCandidate* chosen,
                            PlanPtr index_leaf, PlanPtr& out) {
  if (state.no_index) info.properties |= access_bit::kNoIndex;
  const bool indexed = index_leaf != nullptr;
  PlanPtr plan = index_or_table_leaf(state, info.slot, std::move(index_leaf));
  if (ErrorCode e = opt_add_restriction_filter(state, info.slot, plan)) return e;
  add_computed_columns(state, info, plan);
  const bool index_orders =
      indexed && chosen && chosen->order_match >= info.order.size() && chosen->equality_prefix == 0;
  if (!info.order.empty() && !index_orders) plan = sort_over(std::move(plan), info);
  plan->properties = info.properties;
  out = std::move(plan);
  return 0;
}

// The index leaf for a chosen candidate; bit 19 when it gives join order.
// A table planned alone takes its order entries in its index's order; a
// pair's sides have theirs aligned already.
ErrorCode index_leaf_for(PlanningState& state, TableAccessInfo& info, const IndexCandidate& c, PlanPtr& leaf,
                         bool reorder) {
  if (c.order_match != 0) info.properties |= access_bit::kIndexGivesOrder;
  if (reorder) order_entries_by_index(info, c);
  if (ErrorCode e = opt_index_choice(state, c, info.slot, leaf)) return e;
  if (!leaf) info.properties &= ~access_bit::kIndexGivesOrder;
  return 0;
}

}  // namespace

double key_match_score(unsigned matched, unsigned key_count, bool unique) {
  if (matched == 0) return 0.0;
  const double m = matched, k = key_count;
  const double score = m / k - 1.0 / m + 1.0;
  return unique && matched == key_count ? 2.0 * score : score;
}

int opt_estimate(const PlanningState& state, const TableAccessInfo& info, IndexCandidate* best) {
  const TableAccessFacts* facts = state.facts_of(info.slot);
  if (!facts || state.no_index) return 0;
  const RestrictedColumns r = restricted_columns(state, info.slot);
  int count = 0;
  IndexCandidate c;
  for (const CatalogIndex& index : facts->indexes) {
    if (static_cast<std::size_t>(count) == kMaxIndexCandidates) break;
    if (index.columns.empty() || !measure(index, *facts, info, r, c)) continue;
    if (count == 0 || better(c, *best)) *best = c;
    ++count;
  }
  return count;
}

TableAccessInfo table_access_info(const PlanningState& state, std::uint16_t slot) {
  TableAccessInfo info;
  info.slot = slot;
  info.properties = std::uint32_t{slot} << access_bit::kSlotShift | access_bit::kBaseTable;
  if (state.no_index) info.properties |= access_bit::kNoIndex;
  if (state.has_predicates(slot)) info.properties |= access_bit::kRestricted;
  const TableAccessFacts* facts = state.facts_of(slot);
  const SlotPredicates* lists = state.predicates.slots.find(slot);
  if (facts && lists) {
    ColumnSet equal;
    for (const ValueNode& p : lists->restrictions)
      if (is_plain_equal(p->op) && p->operands[1]->kind == ValueKind::literal && p->operands[0]->column >= 1)
        equal.set(p->operands[0]->column - 1);
    if (columns_cover_table_key(equal, *facts)) info.properties |= access_bit::kUniqueByLiterals;
  }
  return info;
}

ErrorCode plan_base_table(PlanningState& state, TableAccessInfo& info, PlanPtr& out) {
  state.placed.insert(info.slot);
  IndexCandidate best;
  PlanPtr leaf;
  const bool chosen = opt_estimate(state, info, &best) > 0;
  if (chosen)
    if (ErrorCode e = index_leaf_for(state, info, best, leaf, true)) return e;
  return finish_base_table(state, info, chosen ? &best : nullptr, std::move(leaf), out);
}

ErrorCode plan_base_table_pair(PlanningState& state, TableAccessInfo& a, TableAccessInfo& b, PlanPtr& plan_a,
                               PlanPtr& plan_b) {
  state.placed.insert(a.slot);
  state.placed.insert(b.slot);
  IndexCandidate best_a, best_b;
  bool has_a = opt_estimate(state, a, &best_a) > 0, has_b = opt_estimate(state, b, &best_b) > 0;
  // The side whose index gives more of the join order leads and the other
  // side's entries follow its order; the other keeps its index when that
  // still gives some of the order, or for a restriction it serves.
  const bool a_leads = has_a && (has_b ? best_a.order_match >= best_b.order_match : best_a.order_match != 0);
  const bool b_leads = !a_leads && has_b && (has_a || best_b.order_match != 0);
  if (a_leads || b_leads) {
    TableAccessInfo& lead = a_leads ? a : b;
    TableAccessInfo& other = a_leads ? b : a;
    align_entry_order(lead, a_leads ? best_a : best_b, other);
    if (a_leads ? has_b : has_a) {
      IndexCandidate& follower = a_leads ? best_b : best_a;
      follower.order_match = entries_in_key_order(other, follower);
      if (follower.order_match == 0 && follower.any_count == 0) (a_leads ? has_b : has_a) = false;
    }
  }
  PlanPtr leaf_a, leaf_b;
  if (has_a)
    if (ErrorCode e = index_leaf_for(state, a, best_a, leaf_a, false)) return e;
  if (has_b)
    if (ErrorCode e = index_leaf_for(state, b, best_b, leaf_b, false)) return e;
  // A side that gives at most one row needs no order from the other.
  const bool a_single =
      (a.properties & access_bit::kUniqueByLiterals) && !(b.properties & access_bit::kIndexGivesOrder);
  const bool b_single =
      (b.properties & access_bit::kUniqueByLiterals) && !(a.properties & access_bit::kIndexGivesOrder);
  if (a_single || b_single) {
    a.order.clear();
    b.order.clear();
  }
  if (ErrorCode e = finish_base_table(state, a, has_a ? &best_a : nullptr, std::move(leaf_a), plan_a)) return e;
  return finish_base_table(state, b, has_b ? &best_b : nullptr, std::move(leaf_b), plan_b);
}

bool predicate_covers_key(const PlanningState& state, const ExprNode& plan) {
  switch (plan.operation) {
    case PlanOperation::join: {
      if (!plan.child || !plan.second_child) return false;
      const std::uint32_t x = plan.child->properties, y = plan.second_child->properties;
      return ((x & access_bit::kUniqueByLiterals) && (y & access_bit::kJoinColumnsUnique)) ||
             ((y & access_bit::kUniqueByLiterals) && (x & access_bit::kJoinColumnsUnique));
    }
    case PlanOperation::restriction: {
      if (!plan.child || plan.child->operation != PlanOperation::table_scan || !plan.condition) return false;
      const TableAccessFacts* facts = state.facts_of(plan.child->leaf.table_slot);
      if (!facts) return false;
      ColumnSet equal;
      std::vector<const OptimizerNode*> work{plan.condition.get()};
      while (!work.empty()) {
        const OptimizerNode* n = work.back();
        work.pop_back();
        if (n->kind == ValueKind::op && n->op == op_word::kAnd) {
          for (const ValueNode& o : n->operands) work.push_back(o.get());
        } else if (n->kind == ValueKind::op && is_plain_equal(n->op) && is_base_column(n->operands[0].get()) &&
                   n->operands[1]->kind == ValueKind::literal && n->operands[0]->column >= 1) {
          equal.set(n->operands[0]->column - 1);
        }
      }
      return columns_cover_table_key(equal, *facts);
    }
    case PlanOperation::projection:
      return plan.child && predicate_covers_key(state, *plan.child);
    case PlanOperation::aggregation:
      return true;
    default:
      return false;
  }
}

}  // namespace brenvox::sql
