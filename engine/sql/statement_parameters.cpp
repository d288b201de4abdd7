/*
 * Keeps a per-thread record of the operand and variable values a compile takes in, then uses it to
 * check, refill or copy the compiled tree. While a recording is active, the note functions append
 * a source for each value and the tag functions append a recipe that points at a source; a
 * literal's parameter field holds its recipe's number. Later, matches_source compares one recorded
 * source with a new value, and parameters_reproduce and fill_parameters walk the tree, rebuilding
 * each tagged literal from its recipe. Filling clears the tags, so a tree that is to be filled
 * again has to be copied with exact_copy first.
 */
#include "engine/sql/statement_parameters.h"

#include <cstring>

#include "engine/sql/condition_nodes.h"
#include "engine/sql/statement_tokens.h"
#include "engine/values/conversion.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"

namespace brenvox::sql {

namespace {
// The innermost recording and the innermost plan watch of this thread. The functions that get no
// token reader find their target through these.
thread_local StatementRecording* t_active = nullptr;
thread_local PlanReadWatch* t_plan_watch = nullptr;
}  // namespace

// Reaches the private members of StatementRecording for the free functions below. of() compares
// the reader's address, so another reader's operands are not mixed into the record; any() serves
// callers that hold only a literal or a source number.
struct RecordingAccess {
  static StatementRecording* of(const StatementTokens& tokens) {
    return t_active && t_active->active_ && t_active->tokens_ == &tokens ? t_active : nullptr;
  }
  static StatementRecording* any() { return t_active && t_active->active_ ? t_active : nullptr; }
};

// Recordings form a stack through outer_, so they must go in the reverse order of their making.
StatementRecording::StatementRecording(const StatementTokens& tokens) : tokens_(&tokens), outer_(t_active) {
  t_active = this;
}

StatementRecording::~StatementRecording() { stop(); }

// May run twice, since the destructor calls it again. If an inner recording is in place, t_active
// is left to it; when that one ends it restores this recording, which RecordingAccess then passes
// over because active_ is false.
void StatementRecording::stop() {
  if (!active_) return;
  active_ = false;
  if (t_active == this) t_active = outer_;
}

namespace {

// Returns the new source's number, counted from 1, so that 0 can mean nothing was recorded. The
// bytes are copied because the value is only borrowed. With no value (a variable that was not
// found) type and bytes keep their defaults.
std::uint32_t add_source(StatementRecording& r, ParameterSource source, const ValueRecord* value, bool as_parameter) {
  if (value) {
    source.type = value->type;
    source.is_null = value->is_null();
    if (!source.is_null) source.bytes.assign(value->data(), value->data() + value->length());
  }
  source.pinned = !as_parameter;
  r.sources.push_back(std::move(source));
  return static_cast<std::uint32_t>(r.sources.size());
}

}  // namespace

std::uint32_t note_operand(const StatementTokens& tokens, std::uint32_t index, const ValueRecord* value,
                           bool as_parameter) {
  StatementRecording* r = RecordingAccess::of(tokens);
  if (!r) return 0;
  // A null operand means an error was raised, so the whole record is refused and no source is
  // added.
  if (!value) {
    r->refused = true;
    return 0;
  }
  ParameterSource source;
  source.operand = index;
  return add_source(*r, std::move(source), value, as_parameter);
}

std::uint32_t note_variable(const StatementTokens& tokens, const char* name, const ValueRecord* value,
                            bool as_parameter) {
  StatementRecording* r = RecordingAccess::of(tokens);
  if (!r) return 0;
  ParameterSource source;
  source.variable = name;
  // Unlike an operand, a null value here is a proper outcome of the lookup and is kept as one.
  source.found = value != nullptr;
  return add_source(*r, std::move(source), value, as_parameter);
}

void pin_source(std::uint32_t source) {
  StatementRecording* r = RecordingAccess::any();
  // Numbers count from 1 and the vector from 0; a 0 from a call that recorded nothing falls
  // through.
  if (r && source >= 1 && source <= r->sources.size()) r->sources[source - 1].pinned = true;
}

void refuse_keeping(std::uint32_t source) {
  StatementRecording* r = RecordingAccess::any();
  // The number only tells whether the value was recorded at all; refusal applies to the whole
  // statement, not to that source.
  if (r && source != 0) r->refused = true;
}

void refuse_keeping(const StatementTokens& tokens) {
  if (StatementRecording* r = RecordingAccess::of(tokens)) r->refused = true;
}

// Source numbers and tags count from 1, but a recipe stores its source as an index from 0. Tagging
// from source 3 as the first recipe gives recipes[0].source = 2 and literal.parameter = 1.
void tag_parameter(OptimizerNode& literal, std::uint32_t source) {
  StatementRecording* r = RecordingAccess::any();
  if (!r || source == 0 || source > r->sources.size()) return;
  r->recipes.push_back({source - 1, {}});
  literal.parameter = static_cast<std::uint32_t>(r->recipes.size());
}

void note_value_read(const OptimizerNode& literal) {
  StatementRecording* r = RecordingAccess::any();
  if (!r || literal.parameter == 0) return;
  // A tag beyond the recipes cannot be traced to a source, so nothing can be pinned and the record
  // is refused instead.
  if (literal.parameter > r->recipes.size()) {
    r->refused = true;
    return;
  }
  // The pin lands on the source, so it holds for every literal made from that value, converted
  // ones included.
  r->sources[r->recipes[literal.parameter - 1].source].pinned = true;
}

PlanReadWatch::PlanReadWatch() : outer_(t_plan_watch) { t_plan_watch = this; }

PlanReadWatch::~PlanReadWatch() { t_plan_watch = outer_; }

// Needs no active recording. Only the innermost watch is marked; an outer one does not learn of
// the read.
void note_plan_read(const OptimizerNode& literal) {
  if (t_plan_watch && literal.parameter != 0) t_plan_watch->read_ = true;
}

// Adds a new recipe and leaves the old one alone, since the unconverted literal still carries its
// tag. Converting a literal tagged 1, with recipe {source 0, no conversions}, to type T as the
// second recipe gives {source 0, T} and tag 2.
void tag_converted(OptimizerNode& converted, const OptimizerNode& from, TypeWord target) {
  StatementRecording* r = RecordingAccess::any();
  if (!r || from.parameter == 0) return;
  if (from.parameter > r->recipes.size()) {
    r->refused = true;
    return;
  }
  // Copied out by value because push_back may move the vector's elements.
  ParameterRecipe recipe = r->recipes[from.parameter - 1];
  recipe.conversions.push_back(target);
  r->recipes.push_back(std::move(recipe));
  converted.parameter = static_cast<std::uint32_t>(r->recipes.size());
}

ValueNode parameter_literal(const ParameterRecipe& recipe, const ValueRecord& value) {
  // The same steps as the compile: the operand's literal, then each
  // conversion of expr_convert.
  ValueNode node = literal_node(value);
  for (TypeWord target : recipe.conversions) {
    // A step that gave no literal ends the chain, as the next conversion dereferences the node.
    if (!node) return nullptr;
    node = literal_from_owned(value_convert(target, literal_record(*node)));
  }
  return node;
}

namespace {

// Every value node of a compiled query, sub-queries included.
template <typename Visit>
bool walk_values(OptimizerNode* n, Visit& visit);

// Visits the child plans first, then the conditions, projections and aggregate arguments. A
// visitor that returns false ends the whole walk, and the false is passed up to the caller.
template <typename Visit>
bool walk_plan(ExprNode* p, Visit& visit) {
  if (!p) return true;
  if (!walk_plan(p->child.get(), visit) || !walk_plan(p->second_child.get(), visit)) return false;
  if (!walk_values(p->condition.get(), visit) || !walk_values(p->post_condition.get(), visit)) return false;
  for (ProjectionEntry& e : p->projections)
    if (!walk_values(e.value.get(), visit)) return false;
  for (AggregateEntry& e : p->aggregates)
    if (!walk_values(e.argument.get(), visit)) return false;
  return true;
}

template <typename Visit>
bool walk_values(OptimizerNode* n, Visit& visit) {
  if (!n) return true;
  // The node comes before its sub-query and operands, so a visitor sees a parent ahead of its
  // parts.
  if (!visit(*n)) return false;
  if (n->subquery && !walk_plan(n->subquery->plan.get(), visit)) return false;
  for (auto& operand : n->operands)
    if (!walk_values(operand.get(), visit)) return false;
  return true;
}

// Compares what the literal stands for; tags and flags are left out.
bool same_literal(const OptimizerNode& a, const OptimizerNode& b) {
  return a.kind == b.kind && a.type == b.type && a.is_null == b.is_null && a.value == b.value;
}

}  // namespace

namespace {

// The visitor holds references, so both vectors must outlive it. It indexes without range checks:
// tags and sources must be in range and the values non-null, which is what checker tests.
auto filler(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values) {
  return [&recipes, &values](OptimizerNode& n) {
    if (n.parameter == 0) return true;
    const ParameterRecipe& recipe = recipes[n.parameter - 1];
    auto made = parameter_literal(recipe, *values[recipe.source]);
    if (!made) return false;
    // Kind and type stay as compiled, so each value must have the type its source was recorded
    // with.
    n.is_null = made->is_null;
    n.value = std::move(made->value);
    n.parameter = 0;
    return true;
  };
}

auto checker(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values) {
  return [&recipes, &values](OptimizerNode& n) {
    if (n.parameter == 0) return true;
    // A tag left on a node that is no longer a literal fails the check.
    if (n.parameter > recipes.size() || n.kind != ValueKind::literal) return false;
    const ParameterRecipe& recipe = recipes[n.parameter - 1];
    if (recipe.source >= values.size() || !values[recipe.source]) return false;
    auto made = parameter_literal(recipe, *values[recipe.source]);
    return made && same_literal(*made, n);
  };
}

}  // namespace

bool fill_parameters(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                     ExprHolder& tree) {
  auto fill = filler(recipes, values);
  // A failed conversion stops the walk with earlier literals already filled and untagged, so after
  // false the tree is only partly filled.
  return walk_plan(tree.plan.get(), fill);
}

bool fill_parameters(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                     OptimizerNode& value) {
  auto fill = filler(recipes, values);
  return walk_values(&value, fill);
}

// The walks change nothing when checking.
bool parameters_reproduce(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                          const ExprHolder& tree) {
  auto check = checker(recipes, values);
  return walk_plan(const_cast<ExprNode*>(tree.plan.get()), check);
}

bool parameters_reproduce(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                          const OptimizerNode& value) {
  auto check = checker(recipes, values);
  return walk_values(const_cast<OptimizerNode*>(&value), check);
}

std::vector<const OptimizerNode*> tagged_literals(const ExprHolder& tree) {
  std::vector<const OptimizerNode*> out;
  auto take = [&out](OptimizerNode& n) {
    // The pointers are borrowed from the tree and hold only while its nodes live.
    if (n.parameter != 0) out.push_back(&n);
    return true;
  };
  walk_plan(tree.plan.get(), take);
  return out;
}

// An unpinned integer recorded as 5 also matches 9 of the same type; once pinned it matches only
// 5.
bool matches_source(const ParameterSource& source, const ValueRecord* value) {
  if (!source.variable.empty()) {
    if (source.found != (value != nullptr)) return false;
    // Absent then and absent now is a match, with no type left to compare.
    if (!value) return true;
  } else if (!value) {
    return false;
  }
  if (value->type != source.type || value->is_null() != source.is_null) return false;
  if (!source.pinned || source.is_null) return true;
  // The lengths are compared first so that memcmp stays within both buffers.
  return source.bytes.size() == value->length() && std::memcmp(source.bytes.data(), value->data(), value->length()) == 0;
}

namespace {

std::unique_ptr<ExprNode> copy_plan(const ExprNode* source);

// Copies member by member because a node owns its operands and sub-query. A field added to
// OptimizerNode must be added here too, or copies lose it.
std::unique_ptr<OptimizerNode> copy_value(const OptimizerNode* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<OptimizerNode>();
  copy->kind = source->kind;
  copy->flags = source->flags;
  copy->type = source->type;
  copy->table_slot = source->table_slot;
  copy->column = source->column;
  copy->scope_level = source->scope_level;
  copy->outer_slot = source->outer_slot;
  copy->outer_column = source->outer_column;
  copy->domain = source->domain;
  copy->aux = source->aux;
  copy->is_null = source->is_null;
  copy->sorted = source->sorted;
  copy->count = source->count;
  copy->value = source->value;
  if (source->subquery) copy->subquery = exact_copy(*source->subquery);
  copy->op = source->op;
  copy->link = source->link;
  copy->scratch = source->scratch;
  copy->parameter = source->parameter;
  copy->operands.reserve(source->operands.size());
  // A null operand is copied as null, so the positions stay the same.
  for (const auto& operand : source->operands) copy->operands.push_back(copy_value(operand.get()));
  return copy;
}

// The counterpart of copy_value for plan nodes, under the same rule for new fields; the two call
// each other through conditions, projections and sub-queries.
std::unique_ptr<ExprNode> copy_plan(const ExprNode* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<ExprNode>();
  copy->properties = source->properties;
  copy->operation = source->operation;
  copy->child = copy_plan(source->child.get());
  copy->second_child = copy_plan(source->second_child.get());
  copy->condition = copy_value(source->condition.get());
  copy->post_condition = copy_value(source->post_condition.get());
  copy->leaf = source->leaf;
  copy->index = source->index;
  copy->group_marker = source->group_marker;
  copy->group_slot = source->group_slot;
  copy->sort_flag = source->sort_flag;
  copy->distinct = source->distinct;
  copy->hidden_entries = source->hidden_entries;
  copy->projections.resize(source->projections.size());
  for (std::size_t i = 0; i < source->projections.size(); ++i) {
    copy->projections[i].table = source->projections[i].table;
    copy->projections[i].column = source->projections[i].column;
    copy->projections[i].value = copy_value(source->projections[i].value.get());
  }
  copy->group_columns = source->group_columns;
  copy->aggregates.resize(source->aggregates.size());
  for (std::size_t i = 0; i < source->aggregates.size(); ++i) {
    const AggregateEntry& from = source->aggregates[i];
    AggregateEntry& to = copy->aggregates[i];
    to.function = from.function;
    to.distinct = from.distinct;
    to.argument = copy_value(from.argument.get());
    to.result_table = from.result_table;
    to.result_column = from.result_column;
  }
  copy->order = source->order;
  return copy;
}

}  // namespace

std::unique_ptr<OptimizerNode> exact_copy(const OptimizerNode& source) { return copy_value(&source); }

std::unique_ptr<ExprHolder> exact_copy(const ExprHolder& source) {
  auto copy = std::make_unique<ExprHolder>();
  copy->plan = copy_plan(source.plan.get());
  // The copy gets its own result description, so changing one tree's leaves the other's alone.
  if (source.result) copy->result = std::make_unique<ResultDescription>(*source.result);
  copy->all = source.all;
  copy->tables = source.tables;
  return copy;
}

}  // namespace brenvox::sql
