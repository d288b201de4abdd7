// The plan walk: query-tree nodes into the parts of a SELECT, and the
// statement's result row layout.
#include "dataserver/query/query_translator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>

#include "dataserver/query/text_cuts.h"
#include "dataserver/query/translation_parts.h"
#include "dataserver/store/column_storage.h"
#include "dataserver/store/sql_quoting.h"
#include "engine/base/error_codes.h"
#include "engine/values/bcd.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::query {
namespace {

using namespace brenvox;

constexpr TypeWord kCountType = 0x400D;  // COUNT gives a signed 4-byte integer

// Outer-join comparisons: the side written with "*" keeps its unmatched rows.
constexpr unsigned kComparisonGroup = 2;
constexpr unsigned kLeftOuter = 4, kFullOuter = 6;
constexpr OperatorWord kAnd = 0x101A0000;

unsigned op_group(OperatorWord w) { return (w >> 19) & 0xF; }
unsigned op_code(OperatorWord w) { return w >> 27; }

bool is_outer_join(const OptimizerNode& n) {
  return n.kind == ValueKind::op && op_group(n.op) == kComparisonGroup && op_code(n.op) >= kLeftOuter &&
         op_code(n.op) <= kFullOuter && n.operands.size() == 2 && n.operands[0] && n.operands[1];
}

bool is_true_literal(const OptimizerNode* n) {
  return n && n->kind == ValueKind::literal && !n->is_null && !n->value.empty() && n->value[0] == 1;
}

// Whether the row encoder writes a result column of the type.
bool is_result_type(TypeWord type) {
  if (type_length(type) == 0) return false;
  if (is_exact_decimal(type)) return type_scale(type) != kScaleUndeclared;
  return is_stored_type(type);
}

// A projection that computes a table's join values (virtual columns) for
// the block it stands in, rather than a derived table's select list.
constexpr std::uint32_t kComputesColumns = 1u << 21;
bool computes_columns(const ExprNode& n) {
  return n.operation == PlanOperation::projection && (n.properties & kComputesColumns) != 0;
}

bool is_block_root(PlanOperation op) {
  return op == PlanOperation::projection || op == PlanOperation::projection_alt || op == PlanOperation::sort;
}
bool is_aggregation(PlanOperation op) {
  return op == PlanOperation::aggregation || op == PlanOperation::group_aggregation;
}

bool is_counting_leaf(const ExprNode& n) {
  return n.operation == PlanOperation::table_scan && n.leaf.access_mode == kCountRowsAccess;
}

// Whether child starts a derived table (a block of its own renumbered into
// this one) rather than continuing the parent's block. A counting leaf
// joined to other tables is one: its count is a one-row table.
bool starts_derived(PlanOperation parent, const ExprNode& child) {
  if (is_block_root(child.operation)) return !(parent == PlanOperation::sort && child.operation != PlanOperation::sort);
  if (is_aggregation(child.operation))
    return parent == PlanOperation::join || parent == PlanOperation::grouping || is_aggregation(parent);
  return parent == PlanOperation::join && is_counting_leaf(child);
}

// The base numbers a value tree refers to in its own block.
void referenced_bases(const OptimizerNode& n, std::vector<std::uint16_t>* out) {
  if (n.kind == ValueKind::column && n.table_slot != kComputedTable) out->push_back(n.table_slot);
  if (n.kind == ValueKind::subquery) return;
  for (const auto& o : n.operands)
    if (o) referenced_bases(*o, out);
}

bool covers(const std::vector<std::uint16_t>& item, const std::vector<std::uint16_t>& bases) {
  for (std::uint16_t b : bases)
    if (std::find(item.begin(), item.end(), b) == item.end()) return false;
  return !bases.empty();
}

// The bases whose NULL columns keep a condition from being TRUE: those a
// plain comparison reads as they are (a column, not computed from others).
std::vector<std::uint16_t> null_rejected_bases(const BlockFrame& f, const OptimizerNode& c) {
  std::vector<std::uint16_t> out;
  if (c.kind != ValueKind::op || op_group(c.op) != kComparisonGroup || op_code(c.op) < 1 || op_code(c.op) > 3 ||
      c.operands.size() != 2)
    return out;
  for (const auto& o : c.operands)
    if (o && o->kind == ValueKind::column && o->table_slot != kComputedTable &&
        !f.computed.count(column_key(static_cast<std::uint16_t>(o->table_slot), static_cast<std::uint16_t>(o->column))))
      out.push_back(static_cast<std::uint16_t>(o->table_slot));
  return out;
}

class PlanWalk {
 public:
  PlanWalk(Translation& t, BlockFrame& f) : t_(t), f_(f) {}

  void node(const ExprNode& n) {
    switch (n.operation) {
      case PlanOperation::table_scan:
        add_table(n.leaf.table_slot);
        // A counting leaf stands for COUNT(*) of its table.
        if (is_counting_leaf(n)) {
          const std::uint32_t key = column_key(kComputedTable, n.leaf.result_column);
          const SqlValue count{"COUNT(*)", kCountType};
          f_.aggregated = true;
          f_.computed[key] = count;
          if (!f_.projected) {
            f_.select.push_back(count);
            f_.select_sources.push_back(key);
          }
        }
        return;
      case PlanOperation::index_access:
        // The backend chooses its own index: the leaf reads its table
        // under the index condition.
        add_table(n.index.table_slot);
        add_condition(n.condition.get());
        return;
      case PlanOperation::join:
        if (is_row_id_join(n)) return node(*n.child);
        input(n, *require(n.child.get()));
        input(n, *require(n.second_child.get()));
        add_condition(n.condition.get());
        add_condition(n.post_condition.get());
        return;
      case PlanOperation::restriction:
        if (n.child) input(n, *n.child);
        // A restriction without its condition would answer every row.
        if (f_.aggregated) f_.having.push_back(t_.condition(f_, *require(n.condition.get())));
        else add_condition(require(n.condition.get()));
        return;
      case PlanOperation::grouping:
        input(n, *require(n.child.get()));
        // Groups are made of values as DAL compares them: 'ab ' and 'ab'
        // form one group, which shows the value without its blanks.
        for (const GroupColumn& g : n.group_columns) {
          const SqlValue own = t_.column(f_, g.table, g.column, 0);
          const TypeWord read = grouped_read_type(*f_.holder->plan, n, g.table, g.column, own.type);
          const SqlValue v = read ? t_.column(f_, g.table, g.column, read) : own;
          const SqlValue key{compared_value(v.sql, v.type), v.type};
          f_.group_by.push_back(key.sql);
          if (key.sql != v.sql) f_.grouped[column_key(g.table, g.column)] = key;
        }
        f_.reads_groups = true;
        return;
      case PlanOperation::aggregation:
      case PlanOperation::group_aggregation:
        input(n, *require(n.child.get()));
        aggregation(n);
        return;
      case PlanOperation::projection:
      case PlanOperation::projection_alt:
        input(n, *require(n.child.get()));
        if (computes_columns(n)) return computed_columns(n);
        projection(n);
        return;
      case PlanOperation::sort:
        input(n, *require(n.child.get()));
        sort(n);
        return;
      default:
        throw Refused{err::kNotImplemented, "plan operation " + std::to_string(static_cast<unsigned>(n.operation))};
    }
  }

 private:
  template <typename T>
  static T* require(T* p) {
    if (!p) throw Refused{err::kRecordInconsistent, "a plan node lacks a part"};
    return p;
  }

  // The table once in the FROM list, however many leaves read it.
  void add_table(std::uint16_t base) {
    for (const std::vector<std::uint16_t>& item : f_.from_tables)
      if (item.size() == 1 && item[0] == base) return;
    const catalog::CatalogTable& table = t_.table(f_, base);
    f_.from_items.push_back(sql_identifier(table.backend_name) + " AS " + t_.alias(f_.level, base));
    f_.from_tables.push_back({base});
  }

  void input(const ExprNode& parent, const ExprNode& child) {
    // The order a join asks of its inputs is for the backend to choose.
    if (parent.operation == PlanOperation::join && child.operation == PlanOperation::sort)
      return input(parent, *require(child.child.get()));
    if (!starts_derived(parent.operation, child) || computes_columns(child)) return node(child);
    // A derived table: its own SELECT, whose columns this block reads by
    // the (table, column) sources they came from.
    BlockFrame inner;
    const std::string sql = t_.block_sql(*f_.holder, f_.level, child, &inner);
    const std::string alias = t_.derived_alias();
    std::vector<std::uint16_t> bases;
    for (const auto& item : inner.from_tables) bases.insert(bases.end(), item.begin(), item.end());
    for (std::size_t i = 0; i < inner.select.size(); ++i)
      f_.exposed[inner.select_sources[i]] = {alias + ".c" + std::to_string(i + 1), inner.select[i].type};
    f_.from_items.push_back("(" + sql + ") AS " + alias);
    f_.from_tables.push_back(bases);
  }

  void add_condition(const OptimizerNode* c) {
    if (c && c->kind == ValueKind::literal) t_.shaped_by_values();
    if (!c || is_true_literal(c)) return;
    // Conjuncts are kept apart so that outer-join comparisons can move
    // into the FROM list.
    if (c->kind == ValueKind::op && c->op == kAnd && c->operands.size() == 2) {
      add_condition(c->operands[0].get());
      add_condition(c->operands[1].get());
      return;
    }
    f_.where.push_back(c);
  }

  bool keyed_decimal(TypeWord t) const { return t_.dialect().long_decimal_keys() && is_long_decimal(t); }

  void aggregation(const ExprNode& n) {
    f_.aggregated = true;
    for (const AggregateEntry& e : n.aggregates) {
      // An aggregate reads its rows' own values; a carried column is the group's.
      f_.reads_groups = e.function == kCarryColumn;
      SqlValue v = e.argument ? t_.value(f_, *e.argument) : SqlValue{"*", kCountType};
      f_.reads_groups = true;
      // MIN, MAX and DISTINCT see 'ab ' and 'ab' as one value, as DAL
      // compares them; MIN and MAX give it without its blanks.
      if (e.function == kMin || e.function == kMax || (e.distinct && e.function == kCount))
        v.sql = compared_value(v.sql, v.type);
      const std::string distinct = e.distinct ? "DISTINCT " : "";
      SqlValue result;
      switch (e.function) {
        case kCarryColumn: result = v; break;
        case kCount: result = {"COUNT(" + distinct + v.sql + ")", kCountType}; break;
        case kMax: result = {"MAX(" + distinct + v.sql + ")", v.type}; break;
        case kMin: result = {"MIN(" + distinct + v.sql + ")", v.type}; break;
        case kSum:
          result = {keyed_decimal(v.type) ? t_.dialect().long_total(distinct + v.sql) : "SUM(" + distinct + v.sql + ")",
                    v.type};
          break;
        case kAvg:
          // An exact average truncates at the argument's scale.
          if (keyed_decimal(v.type)) {
            const SqlDialect& d = t_.dialect();
            result = {d.long_arithmetic(SqlDialect::LongOp::quotient, d.long_total(distinct + v.sql),
                                        "COUNT(" + distinct + v.sql + ")"),
                      v.type};
            break;
          }
          result = is_exact_decimal(v.type)
                       ? SqlValue{t_.dialect().decimal_average(distinct + v.sql, stored_scale(v.type)), v.type}
                       : SqlValue{"AVG(" + distinct + v.sql + ")", v.type};
          break;
        default:
          throw Refused{err::kRecordInconsistent, "aggregate function " + std::to_string(e.function)};
      }
      const std::uint32_t key = column_key(e.result_table, e.result_column);
      if (e.function != kCarryColumn) f_.computed[key] = result;
      if (!f_.projected) {
        f_.select.push_back(result);
        f_.select_sources.push_back(key);
      }
    }
  }

  void projection(const ExprNode& n) {
    if (n.hidden_entries > n.projections.size()) throw Refused{err::kRecordInconsistent, "more hidden entries than entries"};
    f_.projected = true;
    f_.distinct = f_.distinct || n.distinct != 0;
    f_.hidden = n.hidden_entries;
    f_.select.clear();
    f_.select_sources.clear();
    for (const ProjectionEntry& e : n.projections) {
      if (!e.value) throw Refused{err::kRecordInconsistent, "a projection entry has no value"};
      const SqlValue v = t_.stores_rows_of(f_) ? t_.stored_value(f_, *e.value) : t_.value(f_, *e.value);
      f_.select.push_back(v);
      f_.select_sources.push_back(column_key(e.table, e.column));
      if (e.table == kComputedTable) f_.computed[column_key(e.table, e.column)] = v;
    }
  }

  void computed_columns(const ExprNode& n) {
    for (const ProjectionEntry& e : n.projections) {
      if (!e.value || e.table != kComputedTable) throw Refused{err::kRecordInconsistent, "a computed column without its value"};
      f_.computed[column_key(e.table, e.column)] = t_.value(f_, *e.value);
    }
  }

  void sort(const ExprNode& n) {
    // Each entry's value: the selected one, else the column's own.
    std::vector<SqlValue> keys;
    std::vector<int> selected;
    for (const OrderEntry& o : n.order) {
      const std::uint32_t key = column_key(o.table, o.column);
      const auto at = std::find(f_.select_sources.begin(), f_.select_sources.end(), key);
      selected.push_back(at == f_.select_sources.end() ? -1 : static_cast<int>(at - f_.select_sources.begin()));
      keys.push_back(selected.back() < 0 ? t_.column(f_, o.table, o.column, 0) : f_.select[selected.back()]);
    }
    // A DISTINCT block may be sorted only by what it selects, as it selects
    // it: one sorted by a collating sequence's keys, or by a VARCHAR without
    // its trailing blanks, is sorted outside it, by its columns.
    bool outside = false;
    for (std::size_t i = 0; i < keys.size(); ++i)
      outside = outside || (n.order[i].collated != 0 && !t_.dialect().registered_collations()) ||
                compared_without_trailing_blanks(keys[i].type);
    const bool distinct = f_.distinct || (f_.holder_block && f_.holder->all == kSelectListDistinct);
    // Sorted by a column it does not show, a DISTINCT block keeps the
    // first row of each shown value in that order: sorted outside too.
    f_.first_rows = distinct && f_.hidden > 0;
    outside = (outside && distinct) || f_.first_rows;
    if (outside) f_.sorted_outside = t_.derived_alias();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const OrderEntry& o = n.order[i];
      if (outside && selected[i] < 0)
        throw Refused{err::kNotImplemented, "a DISTINCT result sorted by a column it does not select"};
      const std::string value = outside ? f_.sorted_outside + ".c" + std::to_string(selected[i] + 1) : keys[i].sql;
      const std::string sql = compared_value(value, keys[i].type);
      const std::string direction = t_.dialect().order_direction(o.descending);
      if (!o.collated) {
        f_.order_by.push_back(sql + direction);
        continue;
      }
      for (const std::string& entry : t_.collated_order(sql, o.collation)) f_.order_by.push_back(entry + direction);
    }
  }

  Translation& t_;
  BlockFrame& f_;
};

// How one FROM item joins the items before it: kind empty for a cross
// join, else the outer join and its ON condition.
struct JoinStep {
  std::string kind, on;
};

// The FROM list: items joined in order; an item that outer-join
// comparisons link to the items before it joins by them. steps, when
// given, gets how each item joins.
std::string from_list(Translation& t, BlockFrame& f, std::vector<std::string>* where,
                      std::vector<JoinStep>* steps = nullptr) {
  std::vector<const OptimizerNode*> outer, rest;
  for (const OptimizerNode* c : f.where) (is_outer_join(*c) ? outer : rest).push_back(c);
  for (const OptimizerNode* c : rest) where->push_back(t.condition(f, *c));
  std::string sql;
  std::vector<std::uint16_t> placed;
  std::vector<bool> used(outer.size(), false);
  for (std::size_t i = 0; i < f.from_items.size(); ++i) {
    const std::vector<std::uint16_t>& item = f.from_tables[i];
    std::string kind, on;
    for (std::size_t k = 0; k < outer.size(); ++k) {
      std::vector<std::uint16_t> left, right;
      referenced_bases(*outer[k]->operands[0], &left);
      referenced_bases(*outer[k]->operands[1], &right);
      const bool item_right = covers(item, right) && covers(placed, left);
      const bool item_left = covers(item, left) && covers(placed, right);
      if (!item_right && !item_left) continue;
      const unsigned code = op_code(outer[k]->op);
      // The kept side: left for *=, right for =*, both for *=*.
      const char* join = code == kFullOuter ? "FULL JOIN"
                         : (code == kLeftOuter) == item_right ? "LEFT JOIN"
                                                              : "RIGHT JOIN";
      if (!kind.empty() && kind != join) throw Refused{err::kNotImplemented, "mixed outer joins on one table"};
      kind = join;
      on += (on.empty() ? "" : " AND ") + t.comparison(f, *outer[k]->operands[0], *outer[k]->operands[1], "=");
      used[k] = true;
    }
    if (i == 0) sql = f.from_items[i];
    else if (kind.empty()) sql += " " + std::string(t.dialect().cross_join()) + " " + f.from_items[i];
    else sql += " " + kind + " " + f.from_items[i] + " ON " + on;
    placed.insert(placed.end(), item.begin(), item.end());
    if (steps) steps->push_back({kind, on});
  }
  for (std::size_t k = 0; k < outer.size(); ++k)
    if (!used[k]) throw Refused{err::kNotImplemented, "an outer join that links no two tables"};
  return sql;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// The parts of a block's SELECT once its FROM list is written, for a
// backend that joins fewer tables than the block has.
struct BlockText {
  std::vector<std::string> items, where, select, group_by, having, order_by;
};

// References of the block's own columns in the SQL it wrote: the alias of
// a base table (b<level>t<base>) and the column, quoted or a bare name.
std::regex column_reference(unsigned level) {
  return std::regex("\\bb" + std::to_string(level) + "t([0-9]+)\\.(\"(?:[^\"]|\"\")*\"|[A-Za-z_][A-Za-z0-9_]*)");
}

// Whether a condition can move into a derived table of the given bases:
// it reads a column of them, no other column of the block, and nothing of
// an outer block or of the block's other derived tables (a derived table
// sees neither).
bool reads_only(const std::string& condition, unsigned level, const std::regex& reference,
                const std::set<std::uint16_t>& bases) {
  bool any = false;
  for (std::sregex_iterator m(condition.begin(), condition.end(), reference), e; m != e; ++m) {
    if (!bases.count(static_cast<std::uint16_t>(std::stoul((*m)[1].str())))) return false;
    any = true;
  }
  static const std::regex others("\\b(?:b([0-9]+)t[0-9]+|d[0-9]+)\\.");
  for (std::sregex_iterator m(condition.begin(), condition.end(), others), e; m != e; ++m)
    if (!(*m)[1].matched || std::stoul((*m)[1].str()) < level) return false;
  return any;
}

// The columns of a block's items that the rest of the block reads once
// those items sit in a derived table: each is passed on out of it under a
// name of its own, and every reference is rewritten to that name.
struct PassedColumns {
  const std::regex& reference;
  std::string alias;
  std::map<std::string, std::string> names;
  std::vector<std::string> select;

  template <class Passes>
  void rename(std::string& sql, Passes passes) {
    std::string out;
    std::size_t at = 0;
    for (std::sregex_iterator m(sql.begin(), sql.end(), reference), e; m != e; ++m) {
      if (!passes(*m)) continue;
      auto [it, added] = names.emplace(m->str(), "c" + std::to_string(names.size() + 1));
      if (added) select.push_back(m->str() + " AS " + it->second);
      out += sql.substr(at, static_cast<std::size_t>(m->position()) - at) + alias + "." + it->second;
      at = static_cast<std::size_t>(m->position() + m->length());
    }
    sql = out + sql.substr(at);
  }
  template <class Passes>
  void rename_block(BlockText* text, Passes passes) {
    for (auto* part : {&text->where, &text->select, &text->group_by, &text->having, &text->order_by})
      for (std::string& sql : *part) rename(sql, passes);
  }
  // A derived table passes on at least one column.
  std::string select_list() const { return select.empty() ? "1 AS c0" : joined(select, ", "); }
};

// Splits a block that joins more base tables than the backend can into
// derived tables of at most that many, each read as one table: the
// conditions that read only its tables move into it, and every other part
// reads its columns by the names it passes on. Only an inner join can be
// split this way.
void split_joins(Translation& t, const BlockFrame& f, std::size_t limit, BlockText* text) {
  const std::size_t part = std::min(limit, t.dialect().joined_tables_per_part());
  std::vector<std::size_t> bases_at;
  for (std::size_t i = 0; i < f.from_items.size(); ++i)
    if (f.from_tables[i].size() == 1 && f.from_items[i][0] != '(') bases_at.push_back(i);
  std::size_t count = f.from_items.size(), next = 0;
  std::vector<std::vector<std::size_t>> groups;
  while (count > part && next < bases_at.size()) {
    const std::size_t take = std::min(part, bases_at.size() - next);
    groups.emplace_back(bases_at.begin() + static_cast<std::ptrdiff_t>(next),
                        bases_at.begin() + static_cast<std::ptrdiff_t>(next + take));
    next += take;
    count = count - take + 1;
  }
  if (count > limit)
    throw Refused{err::kTooManyTables, std::to_string(f.from_items.size()) + " items in one FROM list"};
  const std::regex reference = column_reference(f.level);
  std::vector<bool> grouped(f.from_items.size(), false);
  std::vector<std::string> items;
  for (const std::vector<std::size_t>& group : groups) {
    std::set<std::uint16_t> bases;
    std::vector<std::string> members, conditions, kept;
    for (std::size_t i : group) {
      grouped[i] = true;
      bases.insert(f.from_tables[i][0]);
      members.push_back(f.from_items[i]);
    }
    for (std::string& w : text->where) (reads_only(w, f.level, reference, bases) ? conditions : kept).push_back(w);
    text->where = std::move(kept);
    // The columns of its tables that the rest of the block reads, each
    // passed on under a name of its own.
    PassedColumns passed{reference, t.derived_alias(), {}, {}};
    passed.rename_block(text, [&](const std::smatch& m) {
      return bases.count(static_cast<std::uint16_t>(std::stoul(m[1].str()))) > 0;
    });
    std::string sql = "SELECT " + passed.select_list() + " FROM " +
                      joined(members, (std::string(" ") + t.dialect().cross_join() + " ").c_str());
    if (!conditions.empty()) sql += " WHERE " + joined(conditions, " AND ");
    items.push_back("(" + t.dialect().materialised(sql) + ") AS " + passed.alias);
  }
  for (std::size_t i = 0; i < f.from_items.size(); ++i)
    if (!grouped[i]) items.push_back(f.from_items[i]);
  text->items = std::move(items);
}

// The alias a FROM item is known by ("table" AS b0t1, (SELECT ...) AS d2).
std::string item_alias(const std::string& item) { return item.substr(item.rfind(" AS ") + 4); }

// Whether a condition reads columns of the given aliases and no other
// column of the block or of a block around it (a derived table sees
// neither); a sub-query's own tables may be read.
bool reads_only_aliases(const std::string& condition, unsigned level, const std::set<std::string>& aliases) {
  static const std::regex reference("\\b(b([0-9]+)t[0-9]+|d[0-9]+)\\.");
  bool any = false;
  for (std::sregex_iterator m(condition.begin(), condition.end(), reference), e; m != e; ++m) {
    if (aliases.count((*m)[1].str())) any = true;
    else if (!(*m)[2].matched || std::stoul((*m)[2].str()) <= level) return false;
  }
  return any;
}

// A FROM list with outer joins that is longer than the backend joins in
// one SELECT, written as nested derived tables of at most a part's items
// each: its first items, joined as written, become one derived table (read
// as one table) that joins the next items, and so on. A chain of joins
// made left to right gives the same rows whatever prefix of it stands as a
// derived table, the rows an outer join fills with NULLs included. A WHERE
// condition on a prefix's items moves into it while no later join (a RIGHT
// or FULL one) can fill the prefix's columns with NULLs, since it must see
// those rows too.
std::string nested_joins(Translation& t, const BlockFrame& f, std::size_t limit, std::vector<JoinStep> steps,
                         std::vector<std::vector<std::uint16_t>> rejects, BlockText* text) {
  const std::size_t part = std::max<std::size_t>(2, std::min(limit, t.dialect().joined_tables_per_part()));
  const std::size_t n = f.from_items.size();
  const auto step_sql = [&](std::size_t i) {
    const JoinStep& s = steps[i];
    if (s.kind.empty()) return " " + std::string(t.dialect().cross_join()) + " " + f.from_items[i];
    return " " + s.kind + " " + f.from_items[i] + " ON " + s.on;
  };
  std::string head = f.from_items[0];
  std::set<std::string> head_aliases{item_alias(head)};
  std::set<std::uint16_t> prefix_bases(f.from_tables[0].begin(), f.from_tables[0].end());
  std::size_t next = 1;
  while (n - next + 1 > part) {
    const std::size_t end = std::min(next + part - 1, n);
    std::set<std::string> hidden = head_aliases;
    std::string from = head;
    for (std::size_t i = next; i < end; ++i) {
      from += step_sql(i);
      hidden.insert(item_alias(f.from_items[i]));
      prefix_bases.insert(f.from_tables[i].begin(), f.from_tables[i].end());
    }
    bool nulls_later = false;
    for (std::size_t i = end; i < n; ++i) nulls_later = nulls_later || steps[i].kind == "RIGHT JOIN" || steps[i].kind == "FULL JOIN";
    // Where a later join may fill the prefix with NULLs, a condition that
    // such a row cannot meet is also written into the prefix (it rejects
    // the filled rows outside all the same); any other stays outside only.
    std::vector<std::string> conditions, kept;
    std::vector<std::vector<std::uint16_t>> kept_rejects;
    for (std::size_t k = 0; k < text->where.size(); ++k) {
      const std::string& w = text->where[k];
      const bool inside = reads_only_aliases(w, f.level, hidden);
      bool rejects_prefix = false;
      for (std::uint16_t b : rejects[k]) rejects_prefix = rejects_prefix || prefix_bases.count(b) > 0;
      if (inside && (!nulls_later || rejects_prefix)) conditions.push_back(w);
      if (!inside || nulls_later) {
        kept.push_back(w);
        kept_rejects.push_back(rejects[k]);
      }
    }
    text->where = std::move(kept);
    rejects = std::move(kept_rejects);
    // The columns of its items that the rest of the block reads, each
    // passed on under a name of its own.
    std::string names;
    for (const std::string& a : hidden) names += (names.empty() ? "" : "|") + a;
    const std::regex reference("\\b(" + names + ")\\.(\"(?:[^\"]|\"\")*\"|[A-Za-z_][A-Za-z0-9_]*)");
    PassedColumns passed{reference, t.derived_alias(), {}, {}};
    const auto every = [](const std::smatch&) { return true; };
    for (std::size_t i = end; i < n; ++i) passed.rename(steps[i].on, every);
    passed.rename_block(text, every);
    std::string sql = "SELECT " + passed.select_list() + " FROM " + from;
    if (!conditions.empty()) sql += " WHERE " + joined(conditions, " AND ");
    head = "(" + t.dialect().materialised(sql) + ") AS " + passed.alias;
    head_aliases = {passed.alias};
    next = end;
  }
  for (std::size_t i = next; i < n; ++i) head += step_sql(i);
  return head;
}

// The rows of the block's SELECT (without DISTINCT), numbered in its sort
// order, keeping the first row of each value of the shown columns: the
// unseen ones still come along, from that row.
std::string first_rows_sql(const std::string& rows, const BlockFrame& f) {
  const std::string& q = f.sorted_outside;
  const std::string order = f.order_by.empty() ? "" : "ORDER BY " + joined(f.order_by, ", ");
  std::vector<std::string> shown, all;
  for (std::size_t i = 0; i < f.select.size(); ++i) {
    const std::string c = "c" + std::to_string(i + 1);
    if (i + f.hidden < f.select.size()) shown.push_back(q + "." + c);
    all.push_back(q + "n." + c + " AS " + c);
  }
  return "SELECT " + joined(all, ", ") + " FROM (SELECT " + q + ".*, ROW_NUMBER() OVER (" + order +
         ") AS r1, ROW_NUMBER() OVER (PARTITION BY " + joined(shown, ", ") + " " + order + ") AS r2 FROM (" + rows +
         ") AS " + q + ") AS " + q + "n WHERE " + q + "n.r2 = 1 ORDER BY " + q + "n.r1";
}

}  // namespace

bool is_row_id_join(const ExprNode& n) {
  const ExprNode* index = n.child.get();
  const ExprNode* table = n.second_child.get();
  return n.operation == PlanOperation::join && index && table && index->operation == PlanOperation::index_access &&
         index->index.rowid_column != 0 && table->operation == PlanOperation::table_scan &&
         table->leaf.access_mode == kFetchByRowIdAccess && table->leaf.table_slot == index->index.table_slot &&
         !n.post_condition;
}

std::string Translation::block_sql(const ExprHolder& holder, unsigned level, const ExprNode& root, BlockFrame* f) {
  f->holder = &holder;
  f->level = level;
  f->holder_block = &root == holder.plan.get();
  if (scopes_.size() <= level) scopes_.resize(level + 1, nullptr);
  const BlockFrame* outer_scope = scopes_[level];
  scopes_[level] = f;
  PlanWalk(*this, *f).node(root);
  // WHERE, still to be written, reads the rows before they are grouped.
  f->reads_groups = false;
  if (f->select.empty()) throw Refused{err::kRecordInconsistent, "a query block selects nothing"};
  // A backend that joins a derived table's tables into the list that
  // holds it may join too many: its derived tables are then read each as
  // one table, and a list still too long is split.
  const std::size_t limit = dialect_.max_joined_tables();
  std::size_t joined_tables = 0;
  for (const std::vector<std::uint16_t>& item : f->from_tables) joined_tables += item.size();
  const bool too_many = limit != 0 && joined_tables > limit;
  if (too_many)
    for (std::string& item : f->from_items)
      if (item[0] == '(') {
        const std::size_t end = item.rfind(") AS ");
        item = "(" + dialect_.materialised(item.substr(1, end - 1)) + item.substr(end);
      }
  const bool distinct = f->distinct || (f->holder_block && holder.all == kSelectListDistinct);
  if (distinct && f->hidden > 0 && !f->first_rows) {
    if (f->holder_block) {
      // Unsorted but carrying unseen columns (a cursor's keys): still the
      // first row of each shown value.
      f->first_rows = true;
      f->sorted_outside = derived_alias();
    } else {
      // A derived table's sort is dropped, and with it the columns it added.
      f->select.resize(f->select.size() - f->hidden);
      f->select_sources.resize(f->select.size());
      f->hidden = 0;
    }
  }
  // DISTINCT keeps one of 'ab ' and 'ab', as DAL compares them, and shows
  // it without its blanks.
  if (distinct)
    for (std::size_t i = 0; i + f->hidden < f->select.size(); ++i)
      f->select[i].sql = compared_value(f->select[i].sql, f->select[i].type);
  BlockText text;
  for (std::size_t i = 0; i < f->select.size(); ++i)
    text.select.push_back(f->select[i].sql + " AS c" + std::to_string(i + 1));
  std::string from;
  bool outer_joined = false;
  for (const OptimizerNode* c : f->where) outer_joined = outer_joined || is_outer_join(*c);
  if (too_many && f->from_items.size() > limit && outer_joined) {
    std::vector<JoinStep> steps;
    from_list(*this, *f, &text.where, &steps);
    // from_list writes the block's other conditions in their order.
    std::vector<std::vector<std::uint16_t>> rejects;
    for (const OptimizerNode* c : f->where)
      if (!is_outer_join(*c)) rejects.push_back(null_rejected_bases(*f, *c));
    text.group_by = f->group_by;
    text.having = f->having;
    text.order_by = f->order_by;
    from = nested_joins(*this, *f, limit, std::move(steps), std::move(rejects), &text);
  } else if (too_many && f->from_items.size() > limit) {
    for (const OptimizerNode* c : f->where) text.where.push_back(condition(*f, *c));
    text.group_by = f->group_by;
    text.having = f->having;
    text.order_by = f->order_by;
    split_joins(*this, *f, limit, &text);
    from = joined(text.items, (std::string(" ") + dialect_.cross_join() + " ").c_str());
  } else {
    if (!f->from_items.empty()) from = from_list(*this, *f, &text.where);
    else for (const OptimizerNode* c : f->where) text.where.push_back(value(*f, *c).sql);
    text.group_by = f->group_by;
    text.having = f->having;
    text.order_by = f->order_by;
  }
  std::string sql = (distinct && !f->first_rows ? "SELECT DISTINCT " : "SELECT ") + joined(text.select, ", ");
  if (!from.empty()) sql += " FROM " + from;
  if (!text.where.empty()) sql += " WHERE " + joined(text.where, " AND ");
  if (!text.group_by.empty()) sql += " GROUP BY " + joined(text.group_by, ", ");
  if (!text.having.empty()) sql += " HAVING " + joined(text.having, " AND ");
  if (f->first_rows) {
    sql = first_rows_sql(sql, *f);
  } else if (!text.order_by.empty()) {
    const std::string order = " ORDER BY " + joined(text.order_by, ", ");
    sql = f->sorted_outside.empty() ? sql + order : "SELECT * FROM (" + sql + ") AS " + f->sorted_outside + order;
  }
  scopes_[level] = outer_scope;
  return sql;
}

namespace {

// A query that asks no order and reads its rows straight from one table
// gets them in the order they were stored, on every backend alike.
std::string stored_order(Translation& t, const ExprHolder& query, const BlockFrame& top) {
  if (!top.order_by.empty() || top.aggregated || !top.group_by.empty() || query.all == kSelectListDistinct ||
      top.distinct || top.from_tables.size() != 1 || top.from_tables[0].size() != 1)
    return {};
  const std::uint16_t base = top.from_tables[0][0];
  const std::string alias = t.alias(0, base);
  // A view's or a derived table's rows have no stored order of their own.
  if (base >= query.tables.size() || wire::key_kind(query.tables[base].table) != wire::OK_TABLE ||
      top.from_items[0] != sql_identifier(t.table(top, base).backend_name) + " AS " + alias)
    return {};
  const std::string order = t.dialect().stored_order(alias);
  return order.empty() ? order : " ORDER BY " + order;
}

bool translate_query(store::Connection* db, catalog::TableCache& tables, std::uint32_t database, const ExprHolder& query,
                     const SqlDialect& dialect, Translation::Literals literals, TranslatedQuery* out,
                     TranslationError* error, LiteralUse* use = nullptr, bool stores_rows = false) {
  try {
    if (!query.plan) throw Refused{err::kRecordInconsistent, "the query has no plan"};
    Translation t(db, tables, database, dialect, literals);
    if (stores_rows) t.stores_rows();
    BlockFrame frame;
    out->sql = t.block_sql(query, 0, *query.plan, &frame);
    if (literals == Translation::Literals::bound) out->sql += stored_order(t, query, frame);
    if (use) {
      use->sources = t.parameter_sources();
      use->value_shaped = t.value_shaped();
    }
    out->parameters = std::move(t.parameters());
    out->tables = std::move(t.tables());
    out->columns_read = std::move(t.columns_read());
    out->columns.assign(frame.select.size(), ColumnDescriptor{});
    for (std::size_t i = 0; i < frame.select.size(); ++i) {
      ColumnDescriptor& c = out->columns[i];
      c.type = frame.select[i].type;
      if (!is_result_type(c.type))
        throw Refused{err::kNotImplemented, "a result column of type " + std::to_string(c.type)};
      const std::uint32_t key = frame.select_sources[i];
      std::string name = "expr" + std::to_string(i + 1);
      const auto table = static_cast<std::uint16_t>(key >> 16), number = static_cast<std::uint16_t>(key);
      if (table != kComputedTable && table < query.tables.size()) {
        const catalog::CatalogTable& ct = t.table(frame, table);
        if (number >= 1 && number <= ct.columns.size()) name = ct.columns[number - 1].name;
      }
      std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
    }
    if (out->columns.size() > 0xFFFF) throw Refused{err::kNotImplemented, "too many result columns"};
    out->row_length = compute_row_layout(static_cast<std::uint16_t>(out->columns.size()), out->columns.data());
    if (out->row_length == 0) throw Refused{err::kNotImplemented, "the result row does not fit its layout"};
    return true;
  } catch (const Refused& r) {
    error->code = r.code;
    error->reason = r.reason;
    return false;
  }
}

}  // namespace

bool translate_select(store::Connection* db, catalog::TableCache& tables, std::uint32_t database, const ExprHolder& query,
                      TranslatedQuery* out, TranslationError* error, const SqlDialect& dialect) {
  return translate_query(db, tables, database, query, dialect, Translation::Literals::bound, out, error);
}

bool translate_select(store::Connection* db, catalog::TableCache& tables, std::uint32_t database, const ExprHolder& query,
                      TranslatedQuery* out, TranslationError* error, const SqlDialect& dialect, LiteralUse* use) {
  return translate_query(db, tables, database, query, dialect, Translation::Literals::bound, out, error, use);
}

bool translate_inserted_query(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                              const ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                              const SqlDialect& dialect) {
  return translate_query(db, tables, database, query, dialect, Translation::Literals::bound, out, error, nullptr, true);
}

bool translate_stored_query(store::Connection* db, catalog::TableCache& tables, std::uint32_t database, const ExprHolder& query,
                            TranslatedQuery* out, TranslationError* error, const SqlDialect& dialect) {
  return translate_query(db, tables, database, query, dialect, Translation::Literals::inline_sql, out, error);
}

void bind_parameters(store::Statement& s, const std::vector<BoundValue>& parameters, BoundBytes bytes) {
  const bool borrowed = bytes == BoundBytes::borrowed;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const BoundValue& v = parameters[i];
    const int at = static_cast<int>(i + 1);
    const std::span<const std::uint8_t> blob{reinterpret_cast<const std::uint8_t*>(v.bytes.data()), v.bytes.size()};
    switch (v.kind) {
      case BoundValue::Kind::null: s.bind_null(at); break;
      case BoundValue::Kind::integer: s.bind(at, v.integer); break;
      case BoundValue::Kind::real: s.bind_double(at, v.real); break;
      case BoundValue::Kind::text: borrowed ? s.bind_borrowed(at, v.bytes) : s.bind(at, v.bytes); break;
      case BoundValue::Kind::blob: borrowed ? s.bind_blob_borrowed(at, blob) : s.bind_blob(at, blob); break;
      case BoundValue::Kind::stored_long_blob:
      case BoundValue::Kind::stored_long_text:
        break;  // the handler has put the stored bytes in their place
    }
  }
}

}  // namespace dataserver::query
