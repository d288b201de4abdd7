// Compiling one query block: its FROM scope, select list, WHERE, GROUP BY,
// HAVING and ORDER BY, into the plan restriction/joins -> grouping ->
// aggregation -> HAVING -> projection -> sort.
#include "engine/sql/query_block.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/sql/condition_nodes.h"
#include "engine/sql/derived_tables.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "engine/values/litcalc.h"

namespace brenvox::sql {
namespace {

using PlanNode = std::unique_ptr<ExprNode>;

struct SelectItem {
  std::string name;  // own name (alias or generated); empty: the column's own
  std::uint16_t table = 0;
  std::uint16_t column = 0;
  std::uint32_t domain = 0;
  ValueNode tree;
};

PlanNode plan_node(PlanOperation op, PlanNode child = nullptr) {
  auto n = std::make_unique<ExprNode>();
  n->operation = op;
  n->child = std::move(child);
  return n;
}

ValueNode true_literal() {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = kBooleanResult;
  n->value = {1};
  return n;
}

PlanNode join(PlanNode left, PlanNode right) {
  PlanNode j = plan_node(PlanOperation::join, std::move(left));
  j->second_child = std::move(right);
  j->post_condition = true_literal();
  return j;
}

}  // namespace

bool take_name(StatementTokens& t, std::string& out) {
  if (t.at_operand()) {
    const ValueRecord* v = t.take_operand();
    if (!v) return false;
    ValueRecord* text = value_convert(type_word_of(SC_VARCHAR, 0), value_copy(v));
    if (!text) return false;
    out.assign(reinterpret_cast<const char*>(text->data() + 2), counted_length(text->data()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    value_release(text);
    return true;
  }
  out = t.text();
  t.skip();
  return true;
}

bool take_qualified_name(StatementTokens& t, QualifiedName& out) {
  auto& [database, owner, name] = out;
  if (!take_name(t, name)) return false;
  if (t.accept(tok::kBang)) {
    database = std::move(name);
    if (!take_name(t, name)) return false;
  }
  if (t.accept(tok::kDot)) {
    owner = std::move(name);
    if (!take_name(t, name)) return false;
  }
  // A qualified name in one operand: database!owner.name.
  if (database.empty() && owner.empty()) {
    if (const auto bang = name.find('!'); bang != std::string::npos) {
      database = name.substr(0, bang);
      name.erase(0, bang + 1);
    }
    if (const auto dot = name.find('.'); dot != std::string::npos) {
      owner = name.substr(0, dot);
      name.erase(0, dot + 1);
    }
  }
  return true;
}

namespace {

bool ends_select_list(std::uint8_t k) {
  switch (k) {
    case tok::kEnd: case tok::kSemicolon: case tok::kFor: case tok::kInto: case tok::kFrom:
    case tok::kGroup: case tok::kHaving: case tok::kOrder: case tok::kWhere: case tok::kWith:
      return true;
    default:
      return false;
  }
}

// A token that may follow a WHERE or HAVING condition.
bool ends_condition_clause(std::uint8_t k) {
  switch (k) {
    case tok::kEnd: case tok::kSemicolon: case tok::kRParen: case tok::kGroup: case tok::kHaving:
    case tok::kOrder: case tok::kInto: case tok::kFor: case tok::kWith:
      return true;
    default:
      return false;
  }
}

// Collects the column references of a tree outside its sub-queries.
void collect_columns(const OptimizerNode& n, std::vector<const OptimizerNode*>& out) {
  if (n.kind == ValueKind::column) out.push_back(&n);
  if (n.kind == ValueKind::subquery) return;
  for (const auto& operand : n.operands)
    if (operand) collect_columns(*operand, out);
}

class BlockCompiler {
 public:
  BlockCompiler(SqlCompiler& c, TableBitset* parent_set) : c_(c), t_(c.tokens), parent_set_(parent_set) {}

  std::unique_ptr<ExprHolder> compile() {
    t_.accept(tok::kSelect);
    // DISTINCT travels in the holder, or the dataserver could not tell it
    // from a plain select list.
    std::uint16_t all = kSelectListPlain;
    if (t_.accept(tok::kAll)) all = kSelectListAll;
    else if (t_.accept(tok::kDistinct)) all = kSelectListDistinct;

    // FROM's operands follow the select list's in the argument frame, but
    // FROM must be read first: step over the list counting its operands.
    const StatementTokens::Position list_start = t_.position();
    std::uint32_t list_operands = 0;
    for (int depth = 0; !(depth == 0 && (ends_select_list(t_.kind()) || t_.at(tok::kRParen))) && !t_.at_end();) {
      if (t_.at(tok::kLParen)) ++depth;
      if (t_.at(tok::kRParen)) --depth;
      if (t_.at_operand()) ++list_operands;
      t_.skip();
    }
    statement_block_ = !parent_set_ && !c_.scope;
    scope_.parent = parent_set_ ? c_.scope : nullptr;
    scope_.level = parent_set_ && c_.scope ? static_cast<std::uint16_t>(c_.scope->level + 1) : 0;
    QueryScope* saved = c_.scope;
    c_.scope = &scope_;
    auto holder = compile_body(all, list_start, list_operands);
    c_.scope = saved;
    if (holder && parent_set_ && saved) {
      for (ScopeTable& entry : saved->tables)
        if (entry.correlated) {
          parent_set_->add(entry.from_index);
          entry.correlated = false;
        }
    }
    return holder;
  }

 private:
  std::unique_ptr<ExprHolder> compile_body(std::uint16_t all, StatementTokens::Position list_start,
                                           std::uint32_t list_operands) {
    t_.set_operand_index(list_start.operand + list_operands);
    if (t_.accept(tok::kFrom)) {
      do {
        if (!table_reference()) return nullptr;
      } while (t_.accept(tok::kComma));
    }
    const StatementTokens::Position after_from = t_.position();
    t_.rewind(list_start);
    if (!select_list()) return nullptr;
    if (!scope_.tables.empty() && select_refs_.count() == 0) {
      value_raise(err::kNoColumnsSelected);
      return nullptr;
    }
    t_.rewind(after_from);

    PlanNode plan;
    std::vector<bool> used(scope_.tables.size(), false);
    if (t_.accept(tok::kWhere) && !where(plan, used)) return nullptr;
    for (std::size_t i = 0; i < scope_.tables.size(); ++i)
      if (!used[i]) plan = plan ? join(std::move(plan), table_scan(i)) : table_scan(i);

    bool grouped = false;
    std::uint16_t group_slot = 0;
    if (t_.at(tok::kGroup)) {
      t_.skip();
      t_.accept(tok::kBy);
      if (!group_by(plan, group_slot)) return nullptr;
      grouped = true;
    }
    ValueNode having;
    if (t_.accept(tok::kHaving)) {
      TableBitset refs;
      SearchContext ctx{scope_.slot_counter, 0, &refs, &aggregates_};
      having = parse_condition(c_, ctx);
      if (!having || !clause_ended()) return nullptr;
      if (refs.count() == 0) {
        value_raise(err::kNoColumnInRow);
        return nullptr;
      }
      if (having->type != kBooleanResult) {
        value_raise(err::kBooleanRequired);
        return nullptr;
      }
      scope_.slot_counter = static_cast<std::uint16_t>(scope_.slot_counter + ctx.aggregates_added);
    }
    std::vector<OrderEntry> order;
    if (t_.at(tok::kOrder)) {
      t_.skip();
      t_.accept(tok::kBy);
      if (!order_by(order)) return nullptr;
    }
    if (items_.size() > kMaxSelectItems) {
      value_raise(err::kTooManyColumns);
      return nullptr;
    }
    if (items_.empty()) {
      value_raise(err::kNoColumnsSelected);
      return nullptr;
    }
    auto holder = std::make_unique<ExprHolder>();
    holder->all = all;
    holder->result = describe();

    const bool distinct = all == kSelectListDistinct;
    bool projected = true;
    if (!aggregates_.empty() || grouped || having) {
      if (!only_grouped_columns(*plan, grouped, having.get())) return nullptr;
      // Groups may repeat their aggregates: the projection carries DISTINCT.
      projected = aggregate(plan, grouped, group_slot, having.get()) || (distinct && grouped);
    }
    if (having) {
      plan = plan_node(PlanOperation::restriction, std::move(plan));
      plan->condition = std::move(having);
    }
    if (projected) {
      PlanNode projection = plan_node(PlanOperation::projection, std::move(plan));
      for (SelectItem& item : items_) projection->projections.push_back({item.table, item.column, std::move(item.tree)});
      // DISTINCT travels with the block's own projection too, so that it
      // holds where the block is a derived table, and over the columns
      // shown only: a sort column added unseen does not tell rows apart.
      projection->distinct = distinct ? 1 : 0;
      projection->hidden_entries = static_cast<std::uint8_t>(hidden_);
      plan = std::move(projection);
    }
    if (!order.empty()) {
      plan = plan_node(PlanOperation::sort, std::move(plan));
      plan->order = std::move(order);
    }
    holder->plan = std::move(plan);
    for (const ScopeTable& entry : scope_.tables) {
      if (entry.derived)
        holder->tables.insert(holder->tables.end(), entry.derived->tables.begin(), entry.derived->tables.end());
      else
        holder->tables.push_back({entry.table.database_number, entry.table.key});
    }
    if (statement_block_)
      for (ScopeTable& entry : scope_.tables)
        if (!entry.derived) c_.statement_tables.push_back(std::move(entry.table));
    return holder;
  }

  /* [database "!"] [owner "."] name [[AS] alias] | "(" query ")" [AS] alias */
  bool table_reference() {
    if (scope_.tables.size() >= kMaxFromEntries) {
      value_raise(err::kTooManyTables);
      return false;
    }
    if (t_.at(tok::kLParen)) return derived_table();
    QualifiedName qualified;
    if (!take_qualified_name(t_, qualified)) return false;
    auto& [database, owner, name] = qualified;
    ScopeTable entry;
    entry.alias = name;
    if (t_.accept(tok::kAs) || t_.at(tok::kName)) {
      if (!take_name(t_, entry.alias)) return false;
    }
    if (!alias_is_new(entry.alias)) return false;
    if (!c_.catalog) {
      value_raise(err::kNoConnection);
      return false;
    }
    if (!c_.catalog->find_table(database, owner, name, entry.table)) return false;
    entry.from_index = static_cast<std::uint16_t>(scope_.tables.size());
    entry.base_number = scope_.base_tables++;
    scope_.tables.push_back(std::move(entry));
    return true;
  }

  // A derived table: compiled as an outermost block, so it cannot see this
  // block's columns, then renumbered into this block.
  bool derived_table() {
    t_.skip();
    std::unique_ptr<ExprHolder> derived = compile_query_block(c_, nullptr);
    if (!derived) return false;
    t_.accept(tok::kRParen);
    ScopeTable entry;
    t_.accept(tok::kAs);
    if (!take_name(t_, entry.alias)) return false;
    if (!alias_is_new(entry.alias)) return false;
    renumber_derived(*derived, scope_.base_tables, scope_.slot_counter);
    const ResultDescription& result = *derived->result;
    for (std::size_t i = 0; i < result.columns.size() - result.hidden; ++i)
      entry.table.columns.push_back(
          {result.columns[i].name, static_cast<std::uint16_t>(i + 1), result.columns[i].type, result.sources[i].domain});
    entry.from_index = static_cast<std::uint16_t>(scope_.tables.size());
    entry.base_number = scope_.base_tables;
    scope_.base_tables = static_cast<std::uint16_t>(scope_.base_tables + derived->tables.size());
    scope_.slot_counter = static_cast<std::uint16_t>(scope_.slot_counter + result.slots);
    entry.derived = std::move(derived);
    scope_.tables.push_back(std::move(entry));
    return true;
  }

  bool alias_is_new(const std::string& alias) {
    for (const ScopeTable& other : scope_.tables)
      if (names_equal(other.alias, alias)) {
        value_raise(err::kAliasRepeated, alias.c_str());
        return false;
      }
    return true;
  }

  bool select_list() {
    do {
      if (t_.at(tok::kStar)) {
        t_.skip();
        for (std::size_t i = 0; i < scope_.tables.size(); ++i)
          if (!expand(i)) return false;
      } else if (is_name_token(t_.kind()) && t_.peek_kind() == tok::kDot && t_.peek_kind(2) == tok::kStar) {
        const std::string alias = t_.text();
        t_.skip();
        t_.skip();
        t_.skip();
        std::size_t i = 0;
        while (i < scope_.tables.size() && !names_equal(scope_.tables[i].alias, alias)) ++i;
        if (i == scope_.tables.size()) {
          value_raise(err::kUnknownAlias, alias.c_str());
          return false;
        }
        if (!expand(i)) return false;
      } else if (!select_item()) {
        return false;
      }
    } while (t_.accept(tok::kComma));
    return true;
  }

  // False after raising a column the user may not read.
  bool expand(std::size_t i) {
    ScopeTable& entry = scope_.tables[i];
    for (const CatalogColumn& column : entry.table.columns) {
      if (entry.derived) {
        const ColumnSource& source = entry.derived->result->sources[column.position - 1];
        items_.push_back({column.name, source.table, source.column, source.domain,
                          column_node(column.type, source.table, source.column, 0)});
      } else {
        // "*" reads every column: each needs the right to read it.
        if (!c_.catalog->may_read_column(entry.table, column.position)) return false;
        items_.push_back({"", entry.base_number, column.position, column.domain,
                          column_node(column.type, entry.base_number, column.position, 0)});
      }
    }
    select_refs_.add(entry.from_index);
    return true;
  }

  bool select_item() {
    if (t_.at(tok::kLParen) && t_.peek_kind() == tok::kSelect) {
      value_raise(err::kNotImplemented);
      return false;
    }
    SearchContext ctx{scope_.slot_counter, 0, &select_refs_, &aggregates_};
    ValueNode tree = parse_condition(c_, ctx);
    if (!tree) return false;
    scope_.slot_counter = static_cast<std::uint16_t>(scope_.slot_counter + ctx.aggregates_added);
    const bool named = t_.accept(tok::kAs) || t_.at(tok::kName);
    if (tree->kind == ValueKind::list) {
      // Each element of a list is an item of its own, with no name to share.
      if (named) {
        value_raise(err::kCompositeAlias);
        return false;
      }
      for (ValueNode& element : tree->operands) add_item(std::move(element), ctx.aggregates_added > 0);
      return true;
    }
    std::string name;
    if (named && !take_name(t_, name)) return false;
    add_item(std::move(tree), ctx.aggregates_added > 0, named ? &name : nullptr);
    return true;
  }

  // An item of the select list; with_aggregates: the expression it came
  // from took aggregate slots.
  void add_item(ValueNode tree, bool with_aggregates, const std::string* name = nullptr) {
    SelectItem item;
    bool computed = false;
    // A column converted to a shorter size of its own kind stays a column
    // read at that size, which cuts it, and keeps its name. An INSERT's
    // own query keeps the conversion: the store refuses a too-long column
    // read into its target, but takes a converted value as cut.
    if (!(statement_block_ && c_.change_target) && tree->kind == ValueKind::conversion && tree->operands.size() == 1 &&
        is_column_ref(*tree->operands[0]) && shortens(tree->operands[0]->type, tree->type)) {
      ValueNode column = std::move(tree->operands[0]);
      column->type = tree->type;
      tree = std::move(column);
    }
    if (tree->kind == ValueKind::column) {
      item.table = tree->table_slot;
      item.column = tree->column;
      item.domain = tree->domain;
      // A bare aggregate of this item took its slot; a derived table's slot did not.
      computed = tree->table_slot == kComputedTable && with_aggregates;
    } else if (tree->kind == ValueKind::outer_column) {
      item.table = static_cast<std::uint16_t>(tree->outer_slot);
      item.column = static_cast<std::uint16_t>(tree->outer_column);
      item.domain = tree->domain;
    } else {
      item.table = kComputedTable;
      item.column = scope_.slot_counter++;
      computed = true;
    }
    item.tree = std::move(tree);
    if (name) item.name = *name;
    else if (computed) item.name = "expr" + std::to_string(items_.size() + 1);
    items_.push_back(std::move(item));
  }

  // An entry's plan: a derived table's tree, or a scan of the base table.
  PlanNode table_scan(std::size_t i) {
    if (scope_.tables[i].derived) return std::move(scope_.tables[i].derived->plan);
    PlanNode scan = plan_node(PlanOperation::table_scan);
    scan->leaf.table_slot = scope_.tables[i].base_number;
    return scan;
  }

  bool where(PlanNode& plan, std::vector<bool>& used) {
    TableBitset refs;
    SearchContext ctx{0, 0, &refs, nullptr};
    ValueNode condition = parse_condition(c_, ctx);
    if (!condition || !clause_ended()) return false;
    if (refs.count() == 0) {
      if (scope_.tables.empty()) {
        const bool boolean_literal = condition->kind == ValueKind::literal &&
                                     condition->type == kBooleanResult && !condition->is_null;
        if (!boolean_literal) {
          value_raise(err::kBooleanRequired);
          return false;
        }
      } else {
        plan = table_scan(0);
        used[0] = true;
      }
    } else {
      if (condition->type != kBooleanResult) {
        value_raise(err::kBooleanRequired);
        return false;
      }
      for (std::size_t i = 0; i < scope_.tables.size(); ++i) {
        if (!refs.has(scope_.tables[i].from_index)) continue;
        used[i] = true;
        plan = plan ? join(std::move(plan), table_scan(i)) : table_scan(i);
      }
    }
    plan = plan_node(PlanOperation::restriction, std::move(plan));
    plan->condition = std::move(condition);
    return true;
  }

  // A condition ends its clause; false after raising a syntax error at the
  // token that goes on instead.
  bool clause_ended() {
    if (ends_condition_clause(t_.kind())) return true;
    t_.raise_syntax_error();
    return false;
  }

  bool column_of_block(ResolvedColumn& r) {
    std::string qualifier, name;
    if (!take_name(t_, name)) return false;
    if (t_.accept(tok::kDot)) {
      qualifier = std::move(name);
      if (!take_name(t_, name)) return false;
    }
    if (!resolve_column(scope_, *c_.catalog, qualifier, name, r)) return false;
    if (r.level != scope_.level) {
      const std::string full = qualifier.empty() ? name : qualifier + "." + name;
      value_raise(err::kUnknownColumn, full.c_str());
      return false;
    }
    return true;
  }

  bool group_by(PlanNode& plan, std::uint16_t& group_slot) {
    PlanNode grouping = plan_node(PlanOperation::grouping, std::move(plan));
    do {
      ResolvedColumn r;
      if (!c_.catalog || !column_of_block(r)) return false;
      // A composite column groups by each of its columns.
      if (r.composite) {
        for (std::uint16_t position : r.composite->components) grouping->group_columns.push_back({r.table, position});
      } else {
        grouping->group_columns.push_back({r.table, r.column});
      }
    } while (t_.accept(tok::kComma));
    grouping->group_marker = kNoGroupMarker;
    group_slot = grouping->group_slot = scope_.slot_counter++;
    plan = std::move(grouping);
    return true;
  }

  bool order_by(std::vector<OrderEntry>& order) {
    do {
      OrderEntry entry;
      bool matched = false;
      if (t_.at_operand()) {
        const StatementTokens::Position at = t_.position();
        const ValueRecord* v = t_.take_operand();
        if (!v) return false;
        if (v->storage() == SC_OBJNAME) {
          t_.rewind(at);
        } else {
          ValueRecord* n = value_convert(type_word_of(SC_SIGNED, 4), value_copy(v));
          if (!n) return false;
          const std::int64_t k = n->is_null() ? 0 : value_get_integer(n);
          value_release(n);
          if (k < 1 || k > static_cast<std::int64_t>(items_.size())) {
            value_raise(err::kOrderNumberRange);
            return false;
          }
          entry.table = items_[k - 1].table;
          entry.column = items_[k - 1].column;
          matched = true;
        }
      }
      // A composite column sorts by each of its columns in turn.
      std::vector<OrderEntry> entries;
      if (matched) entries.push_back(entry);
      else if (!order_name(entries)) return false;
      const bool descending = t_.accept(tok::kDesc);
      if (!descending) t_.accept(tok::kAsc);
      for (OrderEntry& e : entries) {
        e.descending = descending ? 1 : 0;
        // A column whose domain has a collating sequence sorts by it.
        for (const SelectItem& item : items_)
          if (item.table == e.table && item.column == e.column && item.domain && c_.catalog)
            e.collation = c_.catalog->domain_collation(item.domain);
        e.collated = e.collation != 0 ? 1 : 0;
        for (const OrderEntry& other : order)
          if (other.table == e.table && other.column == e.column) {
            value_raise(err::kOrderRepeated, column_name(e.table, e.column).c_str());
            return false;
          }
        order.push_back(e);
      }
    } while (t_.accept(tok::kComma));
    return true;
  }

  // A name in ORDER BY: a select item's own name, else a column, selected
  // as a hidden item when no item holds it; a composite column gives one
  // entry per column.
  bool order_name(std::vector<OrderEntry>& entries) {
    const StatementTokens::Position at = t_.position();
    std::string name;
    if (!take_name(t_, name)) return false;
    if (!t_.at(tok::kDot)) {
      for (const SelectItem& item : items_)
        if (!item.name.empty() && names_equal(item.name, name)) {
          OrderEntry entry;
          entry.table = item.table;
          entry.column = item.column;
          entries.push_back(entry);
          return true;
        }
    }
    t_.rewind(at);
    ResolvedColumn r;
    if (!c_.catalog) {
      value_raise(err::kUnknownColumn, name.c_str());
      return false;
    }
    if (!column_of_block(r)) return false;
    if (!r.composite) {
      entries.push_back(order_column(r.table, r.column, r.type, r.domain));
      return true;
    }
    for (std::uint16_t position : r.composite->components) {
      const CatalogColumn& c = r.entry->table.columns[position - 1];
      entries.push_back(order_column(r.table, position, c.type, c.domain));
    }
    return true;
  }

  // The entry of a column to sort by, selected as a hidden item unless an
  // item holds it.
  OrderEntry order_column(std::uint16_t table, std::uint16_t column, TypeWord type, std::uint32_t domain) {
    OrderEntry entry;
    entry.table = table;
    entry.column = column;
    for (const SelectItem& item : items_)
      if (item.table == table && item.column == column) return entry;
    items_.push_back({"", table, column, domain, column_node(type, table, column, 0)});
    ++hidden_;
    return entry;
  }

  std::string column_name(std::uint16_t table, std::uint16_t column) const {
    for (const ScopeTable& entry : scope_.tables) {
      if (entry.derived) {
        const std::vector<ColumnSource>& sources = entry.derived->result->sources;
        for (const CatalogColumn& c : entry.table.columns)
          if (sources[c.position - 1].table == table && sources[c.position - 1].column == column) return c.name;
      } else if (entry.base_number == table) {
        for (const CatalogColumn& c : entry.table.columns)
          if (c.position == column) return c.name;
      }
    }
    return {};
  }

  std::unique_ptr<ResultDescription> describe() const {
    auto d = std::make_unique<ResultDescription>();
    d->slots = scope_.slot_counter;
    d->hidden = hidden_;
    for (const SelectItem& item : items_) {
      ColumnDescriptor column;
      const std::string name = item.name.empty() ? column_name(item.table, item.column) : item.name;
      std::snprintf(column.name, sizeof column.name, "%s", name.c_str());
      column.type = item.tree->type;
      d->columns.push_back(column);
      d->sources.push_back({item.table, item.column, item.domain});
    }
    d->row_size = compute_row_layout(static_cast<std::uint16_t>(d->columns.size()), d->columns.data());
    return d;
  }

  // Beside aggregates, a select item or HAVING reads only columns of the
  // GROUP BY list (plan, when grouped): any other column has no single
  // value in a group.
  bool only_grouped_columns(const ExprNode& plan, bool grouped, const OptimizerNode* having) const {
    std::vector<const OptimizerNode*> columns;
    for (const SelectItem& item : items_) collect_columns(*item.tree, columns);
    if (having) collect_columns(*having, columns);
    for (const OptimizerNode* n : columns) {
      if (is_aggregate_result(*n)) continue;
      const bool listed = grouped && std::any_of(plan.group_columns.begin(), plan.group_columns.end(),
                                                 [&](const GroupColumn& g) {
                                                   return g.table == n->table_slot && g.column == n->column;
                                                 });
      if (!listed) {
        value_raise(err::kNotGrouped);
        return false;
      }
    }
    return true;
  }

  // An aggregate's result column, as against a derived table's computed
  // column: both read the computed table, by their own slots.
  bool is_aggregate_result(const OptimizerNode& n) const {
    return n.table_slot == kComputedTable &&
           std::any_of(aggregates_.begin(), aggregates_.end(),
                       [&](const AggregateEntry& e) { return e.result_column == n.column; });
  }

  // The aggregation node over plan. False when every select item is one
  // bare aggregate and no HAVING needs more: the node's entries are then
  // the result and no projection is built.
  bool aggregate(PlanNode& plan, bool grouped, std::uint16_t group_slot, const OptimizerNode* having) {
    std::vector<const OptimizerNode*> columns;
    bool all_bare = having == nullptr;
    for (const SelectItem& item : items_) {
      collect_columns(*item.tree, columns);
      all_bare &= item.tree->kind == ValueKind::column && is_aggregate_result(*item.tree);
    }
    if (having) collect_columns(*having, columns);
    std::vector<AggregateEntry> carries;
    if (!all_bare) {
      std::vector<std::pair<std::uint16_t, std::uint16_t>> seen;
      for (const OptimizerNode* n : columns) {
        if (is_aggregate_result(*n)) continue;
        const std::pair<std::uint16_t, std::uint16_t> key{n->table_slot, n->column};
        bool repeated = false;
        for (const auto& s : seen) repeated |= s == key;
        if (repeated) continue;
        seen.push_back(key);
        AggregateEntry carry;
        carry.function = kCarryColumn;
        carry.argument = column_node(n->type, n->table_slot, n->column, 0);
        carry.result_table = n->table_slot;
        carry.result_column = n->column;
        carries.push_back(std::move(carry));
      }
    }
    std::vector<AggregateEntry> entries = std::move(aggregates_);
    for (AggregateEntry& carry : carries) entries.push_back(std::move(carry));
    PlanNode node = plan_node(grouped ? PlanOperation::group_aggregation : PlanOperation::aggregation, std::move(plan));
    if (grouped) {
      node->group_marker = kNoGroupMarker;
      node->group_slot = group_slot;
    }
    node->aggregates = std::move(entries);
    plan = std::move(node);
    return !all_bare;
  }

  SqlCompiler& c_;
  StatementTokens& t_;
  TableBitset* parent_set_;
  QueryScope scope_;
  std::vector<SelectItem> items_;
  std::vector<AggregateEntry> aggregates_;
  TableBitset select_refs_;
  std::uint16_t hidden_ = 0;
  bool statement_block_ = false;  // the statement's own block, not a nested one
};

}  // namespace

std::unique_ptr<ExprHolder> compile_query_block(SqlCompiler& c, TableBitset* parent_set) {
  BlockCompiler block(c, parent_set);
  return block.compile();
}

}  // namespace brenvox::sql
