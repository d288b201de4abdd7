// Restriction propagation, pair joins in slot order, single tables added
// one at a time, and the ranking of a join's two inputs.
#include "engine/sql/join_planning.h"

#include <algorithm>
#include <set>

#include "engine/sql/access_paths.h"
#include "engine/sql/constant_tests.h"
#include "engine/sql/simplify_nodes.h"
#include "engine/sql/tree_copy.h"

namespace brenvox::sql {
namespace {

// The bits that rank a join's inputs, in the order they decide; a
// reversed bit ranks the input without it first.
struct RankBit {
  std::uint32_t mask;
  bool reversed;
};
constexpr RankBit kRankOrder[] = {
    {access_bit::kNoIndex, false},    {access_bit::kBaseTable, true},          {access_bit::kUniqueByLiterals, false},
    {access_bit::kRestricted, false}, {access_bit::kJoinColumnsUnique, false}, {access_bit::kIndexGivesOrder, true},
};

// A plan of joined slots while the chain is built.
struct Component {
  PlanPtr plan;
  std::set<std::uint16_t> slots;
};

// Joins two inputs, the one that ranks higher first; on a tie the second.
PlanPtr ranked_join(PlanPtr a, std::uint32_t a_properties, PlanPtr b, std::uint32_t b_properties,
                    ValueNode join_condition, ValueNode post_condition) {
  if (compare_access_info(a_properties, b_properties) >= 1)
    return join_plan(std::move(a), std::move(b), std::move(join_condition), std::move(post_condition));
  return join_plan(std::move(b), std::move(a), std::move(join_condition), std::move(post_condition));
}

void filter_over(PlanPtr& plan, ValueNode condition) {
  if (!condition) return;
  auto filter = std::make_unique<ExprNode>();
  filter->operation = PlanOperation::restriction;
  filter->condition = std::move(condition);
  filter->child = std::move(plan);
  plan = std::move(filter);
}

// The predicates still held by every pair whose two slots are in the set.
ValueNode take_pair_predicates(PlanningState& state, const std::set<std::uint16_t>& slots) {
  ValueNode out;
  for (auto& [pair, lists] : state.predicates.pairs)
    if (slots.count(pair.first) && slots.count(pair.second)) {
      out = and_of(std::move(out), and_all(lists.others));
      out = and_of(std::move(out), and_all(lists.joins));
    }
  return out;
}

// The access information of a pair's two base tables from the pair's join
// predicates: their columns, in order, and whether they cover a unique key.
void pair_access_info(const PlanningState& state, const PredicateList& joins, TableAccessInfo& a, TableAccessInfo& b) {
  for (const ValueNode& p : joins) {
    for (auto [info, operand] : {std::pair{&a, p->operands[0].get()}, std::pair{&b, p->operands[1].get()}}) {
      // A derived table's computed column is no column of a table to order.
      if (!is_base_column(operand) || operand->column == 0 || operand->column > kSlotCount) continue;
      info->join_columns.set(operand->column - 1);
      info->order.push_back(operand->column);
    }
  }
  for (TableAccessInfo* info : {&a, &b}) {
    const TableAccessFacts* facts = state.facts_of(info->slot);
    if (facts && columns_cover_table_key(info->join_columns, *facts))
      info->properties |= access_bit::kJoinColumnsUnique;
  }
}

// The properties of a plan of joined slots when it meets a new table.
std::uint32_t derived_properties(const PlanningState& state, const ExprNode& plan) {
  std::uint32_t properties = state.no_index ? access_bit::kNoIndex : 0;
  if (predicate_covers_key(state, plan)) properties |= access_bit::kUniqueByLiterals | access_bit::kRestricted;
  return properties;
}

bool is_derived(const PlanningState& state, std::uint16_t input) { return state.derived.contains(input); }

// The access information of an input: a base table's, or a derived
// table's from what its plan yields.
TableAccessInfo input_access_info(const PlanningState& state, std::uint16_t input) {
  const PlanPtr* derived = state.derived.find(input);
  if (!derived) return table_access_info(state, input);
  TableAccessInfo info;
  info.slot = input;
  info.properties = std::uint32_t{input} << access_bit::kSlotShift;
  if (state.no_index) info.properties |= access_bit::kNoIndex;
  if (predicate_covers_key(state, **derived))
    info.properties |= access_bit::kUniqueByLiterals | access_bit::kRestricted;
  return info;
}

// The plan of an input, its slot placed: a base table's access path, or
// the derived table's own plan.
ErrorCode plan_input(PlanningState& state, TableAccessInfo& info, PlanPtr& out) {
  PlanPtr* derived = state.derived.find(info.slot);
  if (!derived) return plan_base_table(state, info, out);
  state.placed.insert(info.slot);
  out = std::move(*derived);
  out->properties = info.properties;
  state.derived.erase(info.slot);
  return 0;
}

void move_to_pending(PredicateList& list, PlanningState& state) {
  for (ValueNode& p : list) state.predicates.pending.push_back(std::move(p));
  list.clear();
}

// A predicate on an input that an outer join fills with NULLs keeps its
// place above the join: below it, it would drop the input's rows before
// the join and bring NULL rows back for them. A filter over a derived
// table would read as that table's HAVING. Such predicates wait above the
// whole plan.
void hold_back_predicates(PlanningState& state) {
  const auto filled = [&](std::uint16_t input) { return state.outer.contains(input); };
  for (auto& [input, lists] : state.predicates.slots)
    if (filled(input) || is_derived(state, input)) {
      move_to_pending(lists.restrictions, state);
      move_to_pending(lists.others, state);
    }
  for (auto& [pair, lists] : state.predicates.pairs)
    if (filled(pair.first) || filled(pair.second)) {
      move_to_pending(lists.joins, state);
      move_to_pending(lists.others, state);
    }
}

// Each input an outer join fills with NULLs joins the plan after the input
// that keeps its rows, by the outer join's comparisons.
ErrorCode join_filled_inputs(PlanningState& state, PlanPtr& result, std::set<std::uint16_t>& result_slots) {
  for (bool joined = true; joined;) {
    joined = false;
    for (auto& [filled, join] : state.outer) {
      if (state.placed.contains(filled) || !state.placed.contains(join.kept)) continue;
      TableAccessInfo info = input_access_info(state, filled), kept;
      if (filled < join.kept) pair_access_info(state, join.comparisons, info, kept);
      else pair_access_info(state, join.comparisons, kept, info);
      PlanPtr plan;
      if (ErrorCode e = plan_input(state, info, plan)) return e;
      result = join_plan(std::move(result), std::move(plan), and_all(join.comparisons), nullptr);
      result_slots.insert(filled);
      joined = true;
    }
  }
  return 0;
}

Component* component_of(std::vector<Component>& components, std::uint16_t slot) {
  for (Component& c : components)
    if (c.slots.count(slot)) return &c;
  return nullptr;
}

// A column's restrictions copied to the column it equals.
bool copy_restrictions(PlanningState& state, const OptimizerNode& from, const OptimizerNode& to) {
  // Both entries exist before either is held: adding one moves the other.
  state.predicates.slots[from.table_slot];
  state.predicates.slots[to.table_slot];
  PredicateList& source = state.predicates.slots.find(from.table_slot)->restrictions;
  PredicateList& target = state.predicates.slots.find(to.table_slot)->restrictions;
  PredicateList copies;
  for (const ValueNode& p : source) {
    const OptimizerNode& column = *p->operands[0];
    if (column.column != from.column || from.type != to.type || is_null_test_operator(p->op)) continue;
    const bool present = std::any_of(target.begin(), target.end(), [&](const ValueNode& q) {
      return q->op == p->op && q->operands[0]->column == to.column;
    });
    if (present) continue;
    ValueNode copy;
    if (copy_tree(state.allocator, copy, p.get()) != 0 || !copy) continue;
    copy->operands[0]->column = to.column;
    copy->operands[0]->table_slot = to.table_slot;
    copy->operands[0]->type = to.type;
    copies.push_back(std::move(copy));
  }
  const bool changed = !copies.empty();
  for (ValueNode& c : copies) target.push_back(std::move(c));
  return changed;
}

}  // namespace

int compare_access_info(std::uint32_t a, std::uint32_t b) {
  for (const RankBit& r : kRankOrder) {
    const int x = (a & r.mask) ? 1 : 0, y = (b & r.mask) ? 1 : 0;
    const int difference = r.reversed ? y - x : x - y;
    if (difference != 0) return difference;
  }
  return 0;
}

void propagate_restrictions(PlanningState& state, std::span<const std::uint16_t> slots) {
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& [pair, lists] : state.predicates.pairs) {
      if (std::find(slots.begin(), slots.end(), pair.first) == slots.end() ||
          std::find(slots.begin(), slots.end(), pair.second) == slots.end())
        continue;
      // A derived table takes no filter of its own.
      if (is_derived(state, pair.first) || is_derived(state, pair.second)) continue;
      for (const ValueNode& p : lists.joins) {
        const OptimizerNode& left = *p->operands[0];
        const OptimizerNode& right = *p->operands[1];
        // A computed join value has no restrictions to share.
        if (!is_base_column(&left) || !is_base_column(&right)) continue;
        if (state.placed.contains(left.table_slot) || state.placed.contains(right.table_slot)) continue;
        changed = copy_restrictions(state, right, left) || changed;
        changed = copy_restrictions(state, left, right) || changed;
      }
    }
  }
}

namespace {

// The predicates left over the whole plan; with the no-index flag a FALSE
// filter already stands over a table, and a constant that raised it adds
// nothing above.
void filter_pending(PlanningState& state, PlanPtr& plan) {
  if (state.no_index) erase_if(state.predicates.pending, [](const ValueNode& p) { return is_const_not_true(*p); });
  filter_over(plan, and_all(state.predicates.pending));
}

// A FROM part of one base table, the commonest block: its access path
// alone, as the join passes would give it.
ErrorCode plan_lone_table(PlanningState& state, std::uint16_t slot, PlanPtr& out) {
  TableAccessInfo info = table_access_info(state, slot);
  PlanPtr plan;
  if (ErrorCode e = plan_base_table(state, info, plan)) return e;
  filter_pending(state, plan);
  out = std::move(plan);
  return 0;
}

}  // namespace

ErrorCode plan_from_part(PlanningState& state, std::span<const std::uint16_t> slots, PlanPtr& out) {
  if (slots.size() == 1 && !is_derived(state, slots[0]) && state.outer.empty())
    return plan_lone_table(state, slots[0], out);
  hold_back_predicates(state);
  propagate_restrictions(state, slots);
  std::vector<Component> components;
  for (std::size_t x = 0; x < slots.size(); ++x) {
    for (std::size_t y = x + 1; y < slots.size(); ++y) {
      const std::uint16_t i = std::min(slots[x], slots[y]), j = std::max(slots[x], slots[y]);
      PairPredicates* found = state.predicates.pairs.find({i, j});
      if (!found || found->joins.empty()) continue;
      PredicateList joins = std::move(found->joins);
      found->joins.clear();
      Component* ci = component_of(components, i);
      Component* cj = component_of(components, j);
      if (!ci && !cj) {
        TableAccessInfo a = input_access_info(state, i), b = input_access_info(state, j);
        pair_access_info(state, joins, a, b);
        PlanPtr plan_a, plan_b;
        if (!is_derived(state, i) && !is_derived(state, j)) {
          if (ErrorCode e = plan_base_table_pair(state, a, b, plan_a, plan_b)) return e;
        } else {
          if (ErrorCode e = plan_input(state, a, plan_a)) return e;
          if (ErrorCode e = plan_input(state, b, plan_b)) return e;
        }
        components.push_back(
            {ranked_join(std::move(plan_a), a.properties, std::move(plan_b), b.properties, and_all(joins), nullptr),
             {i, j}});
      } else if (ci && ci == cj) {
        filter_over(ci->plan, and_all(joins));
      } else if (ci && cj) {
        const std::uint32_t pi = derived_properties(state, *ci->plan), pj = derived_properties(state, *cj->plan);
        ci->plan = ranked_join(std::move(ci->plan), pi, std::move(cj->plan), pj, and_all(joins), nullptr);
        ci->slots.insert(cj->slots.begin(), cj->slots.end());
        components.erase(components.begin() + (cj - components.data()));
        ci = component_of(components, i);
        filter_over(ci->plan, take_pair_predicates(state, ci->slots));
        continue;
      } else {
        Component& joined = ci ? *ci : *cj;
        const std::uint16_t fresh = ci ? j : i;
        TableAccessInfo a = input_access_info(state, i), b = input_access_info(state, j);
        pair_access_info(state, joins, a, b);
        TableAccessInfo& info = ci ? b : a;
        PlanPtr plan;
        if (ErrorCode e = plan_input(state, info, plan)) return e;
        const std::uint32_t existing = derived_properties(state, *joined.plan);
        joined.plan =
            ranked_join(std::move(joined.plan), existing, std::move(plan), info.properties, and_all(joins), nullptr);
        joined.slots.insert(fresh);
      }
      Component& current = *component_of(components, i);
      filter_over(current.plan, take_pair_predicates(state, current.slots));
    }
  }
  // Tables without join predicates, one at a time, after the joined ones.
  PlanPtr result;
  std::set<std::uint16_t> result_slots;
  std::uint32_t result_properties = 0;
  const auto add = [&](PlanPtr plan, std::uint32_t properties, const std::set<std::uint16_t>& slots_added) {
    if (!result) {
      result = std::move(plan);
      result_properties = properties;
      result_slots = slots_added;
      return;
    }
    std::set<std::uint16_t> all = result_slots;
    all.insert(slots_added.begin(), slots_added.end());
    ValueNode post = take_pair_predicates(state, all);
    if (!post) post = boolean_literal(true);
    if (compare_access_info(result_properties, properties) >= 1)
      result = join_plan(std::move(result), std::move(plan), nullptr, std::move(post));
    else
      result = join_plan(std::move(plan), std::move(result), nullptr, std::move(post));
    result_properties = 0;
    result_slots = std::move(all);
  };
  for (Component& c : components) {
    const std::uint32_t properties = derived_properties(state, *c.plan);
    add(std::move(c.plan), properties, c.slots);
  }
  for (std::uint16_t slot : slots) {
    if (state.placed.contains(slot) || state.outer.contains(slot)) continue;
    TableAccessInfo info = input_access_info(state, slot);
    PlanPtr plan;
    if (ErrorCode e = plan_input(state, info, plan)) return e;
    add(std::move(plan), info.properties, {slot});
  }
  if (ErrorCode e = join_filled_inputs(state, result, result_slots)) return e;
  filter_over(result, take_pair_predicates(state, result_slots));
  filter_pending(state, result);
  out = std::move(result);
  return 0;
}

}  // namespace brenvox::sql
