// Walks two statement records side by side and names the first field that
// differs by its path from the statement.
#include "engine/wire/tests/statement_difference.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <variant>

#include "engine/wire/byte_order_conversion.h"

namespace brenvox::test_trees {
namespace {

// Indexed by the variant's index, so the names must stand in the order of the alternatives of
// StatementRecord. The assertion below catches a missing name, but not two that are swapped.
const char* const kStatementNames[] = {"select", "update", "delete", "insert_query", "insert_row", "definition"};
static_assert(std::size(kStatementNames) == std::variant_size_v<StatementRecord>);

// Puts strings in quotes and prints everything else as a number, so a byte shows as 65 and not as
// "A". The constexpr branches are needed because std::to_string takes neither strings nor scoped
// enums.
template <class T>
std::string text_of(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) return '"' + v + '"';
  else if constexpr (std::is_enum_v<T>) return std::to_string(static_cast<std::uint64_t>(v));
  else return std::to_string(v);
}

// Gives the path of one list entry: "select.query", "tables" and 2 become
// "select.query.tables[2]".
std::string indexed(const std::string& path, const char* name, std::size_t i) {
  return path + "." + name + "[" + std::to_string(i) + "]";
}

// Walks both records in step and keeps the first difference it meets. The methods call each other
// along the tree: a holder leads to a plan, a plan to values, and a value to its operands or to
// the holder of a subquery. Only fields named in these methods are compared, so a field added to a
// node type goes unnoticed until it gets a line here.
class Difference {
 public:
  // Empty as long as everything matched. Once set it is not replaced, because field and child
  // return early when it holds something.
  std::string first;

  void statement(const StatementRecord& a, const StatementRecord& b) {
    // The kinds must be compared first: std::get below would throw if b held another alternative
    // than a.
    if (a.index() != b.index()) {
      first = std::string("statement kind: ") + kStatementNames[a.index()] + " against " + kStatementNames[b.index()];
      return;
    }
    const std::string root = kStatementNames[a.index()];
    // Only a is visited. Its type T picks the alternative taken from b and, through x, the
    // overload of record to run.
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          record(root, x, std::get<T>(b));
        },
        a);
  }

 private:
  // Both sides share one type T, so the caller has to pass values of exactly the same type. For
  // row limits of 10 and 20 under "select" the result is "select.row_limit: 10 against 20".
  template <class T>
  void field(const std::string& path, const char* name, const T& a, const T& b) {
    if (!first.empty() || a == b) return;
    first = path + "." + name + ": " + text_of(a) + " against " + text_of(b);
  }

  // Byte strings and lists of numbers: their lengths, then the first entry
  // that differs.
  template <class T>
  void list(const std::string& path, const char* name, const std::vector<T>& a, const std::vector<T>& b) {
    // The sizes come first, so a list that is only longer is reported as such. The name is a
    // temporary string, but it lives until the call returns, so its c_str() stays valid.
    field(path, (std::string(name) + ".size").c_str(), a.size(), b.size());
    // A difference in size has already filled first, and then the loop does not run at all. The
    // bounds on both lists keep the indexing valid in any case.
    for (std::size_t i = 0; first.empty() && i < a.size() && i < b.size(); ++i)
      field(path, (std::string(name) + "[" + std::to_string(i) + "]").c_str(), a[i], b[i]);
  }

  // Both present or both absent; then compared by the given walk.
  template <class T, class Walk>
  void child(const std::string& path, const T* a, const T* b, Walk walk) {
    if (!first.empty()) return;
    // The two negations turn the pointers into presence, so this is true when exactly one is null.
    // If both are null, nothing is walked and they count as equal.
    if (!a != !b) {
      first = path + ": " + (a ? "present" : "absent") + " against " + (b ? "present" : "absent");
      return;
    }
    if (a) walk(path, *a, *b);
  }

  // Goes through child, so value_node can rely on two nodes that exist. Operands, conditions and
  // projection values may all be null and need no check where they are passed in.
  void value(const std::string& path, const OptimizerNode* a, const OptimizerNode* b) {
    child(path, a, b, [this](const std::string& p, const OptimizerNode& x, const OptimizerNode& y) { value_node(p, x, y); });
  }
  void plan(const std::string& path, const ExprNode* a, const ExprNode* b) {
    child(path, a, b, [this](const std::string& p, const ExprNode& x, const ExprNode& y) { plan_node(p, x, y); });
  }
  // Compares the tables before the plan. A slot in the plan may differ just because the tables do,
  // and then the table is the more useful thing to name.
  void holder(const std::string& path, const ExprHolder* a, const ExprHolder* b) {
    child(path, a, b, [this](const std::string& p, const ExprHolder& x, const ExprHolder& y) {
      field(p, "all", x.all, y.all);
      field(p, "tables.size", x.tables.size(), y.tables.size());
      for (std::size_t i = 0; first.empty() && i < x.tables.size() && i < y.tables.size(); ++i)
        table(indexed(p, "tables", i), x.tables[i], y.tables[i]);
      plan(p + ".plan", x.plan.get(), y.plan.get());
    });
  }
  // Unlike field, this takes the complete path of the reference, so a difference in the database
  // of an update reads "update.table.database: ...".
  void table(const std::string& path, const TableReference& a, const TableReference& b) {
    field(path, "database", a.database, b.database);
    field(path, "table", a.table, b.table);
  }

  // Compares a node's own fields before its operands and subquery, so the report names the highest
  // node that differs on the way down.
  void value_node(const std::string& p, const OptimizerNode& a, const OptimizerNode& b) {
    field(p, "kind", a.kind, b.kind);
    field(p, "flags", a.flags, b.flags);
    field(p, "type", a.type, b.type);
    field(p, "table_slot", a.table_slot, b.table_slot);
    field(p, "column", a.column, b.column);
    field(p, "scope_level", a.scope_level, b.scope_level);
    field(p, "outer_slot", a.outer_slot, b.outer_slot);
    field(p, "outer_column", a.outer_column, b.outer_column);
    field(p, "domain", a.domain, b.domain);
    field(p, "aux", a.aux, b.aux);
    field(p, "is_null", a.is_null, b.is_null);
    field(p, "sorted", a.sorted, b.sorted);
    field(p, "count", a.count, b.count);
    list(p, "value", a.value, b.value);
    // Only the operator bits in the mask count. Two nodes whose op differs in other bits are taken
    // as equal, so a statement can be compared with its copy after those bits are dropped on the
    // wire.
    field(p, "op", a.op & wire::kOperatorBitsCarried, b.op & wire::kOperatorBitsCarried);
    field(p, "link", a.link, b.link);
    field(p, "scratch", a.scratch, b.scratch);
    field(p, "operands.size", a.operands.size(), b.operands.size());
    // Operands are matched by position: the same two operands in swapped order are a difference.
    for (std::size_t i = 0; first.empty() && i < a.operands.size() && i < b.operands.size(); ++i)
      value(indexed(p, "operands", i), a.operands[i].get(), b.operands[i].get());
    holder(p + ".subquery", a.subquery.get(), b.subquery.get());
  }

  // Compares the plain fields first, then the lists, the two conditions and finally the child
  // plans. A difference in this node is thus reported before one further down. Names such as
  // "leaf.table_slot" contain the dot themselves, so the path shows the nested struct without a
  // method of its own.
  void plan_node(const std::string& p, const ExprNode& a, const ExprNode& b) {
    field(p, "properties", a.properties, b.properties);
    field(p, "operation", a.operation, b.operation);
    field(p, "leaf.table_slot", a.leaf.table_slot, b.leaf.table_slot);
    field(p, "leaf.result_column", a.leaf.result_column, b.leaf.result_column);
    field(p, "leaf.access_mode", a.leaf.access_mode, b.leaf.access_mode);
    field(p, "index.table_reference", a.index.table_reference, b.index.table_reference);
    field(p, "index.index_number", a.index.index_number, b.index.index_number);
    field(p, "index.table_slot", a.index.table_slot, b.index.table_slot);
    field(p, "index.rowid_column", a.index.rowid_column, b.index.rowid_column);
    field(p, "index.equality_count", a.index.equality_count, b.index.equality_count);
    field(p, "index.equality_prefix", a.index.equality_prefix, b.index.equality_prefix);
    field(p, "index.single_row", a.index.single_row, b.index.single_row);
    field(p, "index.aggregate_kind", a.index.aggregate_kind, b.index.aggregate_kind);
    field(p, "group_marker", a.group_marker, b.group_marker);
    field(p, "group_slot", a.group_slot, b.group_slot);
    field(p, "sort_flag", a.sort_flag, b.sort_flag);
    field(p, "distinct", a.distinct, b.distinct);
    field(p, "hidden_entries", a.hidden_entries, b.hidden_entries);
    field(p, "projections.size", a.projections.size(), b.projections.size());
    for (std::size_t i = 0; first.empty() && i < a.projections.size() && i < b.projections.size(); ++i) {
      // The path of the entry is built once and used for its fields and for the value below it,
      // giving for instance "select.query.plan.projections[0].value.kind".
      const std::string e = indexed(p, "projections", i);
      field(e, "table", a.projections[i].table, b.projections[i].table);
      field(e, "column", a.projections[i].column, b.projections[i].column);
      value(e + ".value", a.projections[i].value.get(), b.projections[i].value.get());
    }
    field(p, "group_columns.size", a.group_columns.size(), b.group_columns.size());
    for (std::size_t i = 0; first.empty() && i < a.group_columns.size() && i < b.group_columns.size(); ++i) {
      const std::string e = indexed(p, "group_columns", i);
      field(e, "table", a.group_columns[i].table, b.group_columns[i].table);
      field(e, "column", a.group_columns[i].column, b.group_columns[i].column);
    }
    field(p, "aggregates.size", a.aggregates.size(), b.aggregates.size());
    for (std::size_t i = 0; first.empty() && i < a.aggregates.size() && i < b.aggregates.size(); ++i) {
      const std::string e = indexed(p, "aggregates", i);
      const AggregateEntry &x = a.aggregates[i], &y = b.aggregates[i];
      field(e, "function", x.function, y.function);
      field(e, "distinct", x.distinct, y.distinct);
      field(e, "result_table", x.result_table, y.result_table);
      field(e, "result_column", x.result_column, y.result_column);
      // A function without an argument has a null pointer here. If only one side has an argument,
      // it is reported as present against absent.
      value(e + ".argument", x.argument.get(), y.argument.get());
    }
    field(p, "order.size", a.order.size(), b.order.size());
    for (std::size_t i = 0; first.empty() && i < a.order.size() && i < b.order.size(); ++i) {
      const std::string e = indexed(p, "order", i);
      const OrderEntry &x = a.order[i], &y = b.order[i];
      field(e, "descending", x.descending, y.descending);
      field(e, "collated", x.collated, y.collated);
      field(e, "table", x.table, y.table);
      field(e, "column", x.column, y.column);
      field(e, "collation", x.collation, y.collation);
    }
    value(p + ".condition", a.condition.get(), b.condition.get());
    value(p + ".post_condition", a.post_condition.get(), b.post_condition.get());
    // The recursion follows child to its end before second_child, so with differences in both
    // branches the one under child is named.
    plan(p + ".child", a.child.get(), b.child.get());
    plan(p + ".second_child", a.second_child.get(), b.second_child.get());
  }

  // One overload for each kind of statement, chosen by the visit in statement. A new alternative
  // of the variant does not compile until it has one here.
  void record(const std::string& p, const SelectStatement& a, const SelectStatement& b) {
    field(p, "for_update", a.for_update, b.for_update);
    field(p, "reply_size", a.reply_size, b.reply_size);
    field(p, "row_limit", a.row_limit, b.row_limit);
    holder(p + ".query", a.query.get(), b.query.get());
  }
  // The path already ends in ".table" when it is handed on, so a different table number reads
  // "update.table.table: ...".
  void record(const std::string& p, const UpdateStatement& a, const UpdateStatement& b) {
    table(p + ".table", a.table, b.table);
    field(p, "all_rows", a.all_rows, b.all_rows);
    holder(p + ".where", a.where.get(), b.where.get());
    field(p, "sets.size", a.sets.size(), b.sets.size());
    for (std::size_t i = 0; first.empty() && i < a.sets.size() && i < b.sets.size(); ++i) {
      const std::string e = indexed(p, "sets", i);
      field(e, "column", a.sets[i].column, b.sets[i].column);
      // The column is compared before the value, so a set that moved to another column is named by
      // its column.
      value(e + ".value", a.sets[i].value.get(), b.sets[i].value.get());
    }
  }
  void record(const std::string& p, const DeleteStatement& a, const DeleteStatement& b) {
    table(p + ".table", a.table, b.table);
    field(p, "all_rows", a.all_rows, b.all_rows);
    holder(p + ".where", a.where.get(), b.where.get());
  }
  void record(const std::string& p, const InsertQueryStatement& a, const InsertQueryStatement& b) {
    table(p + ".table", a.table, b.table);
    // Target columns are compared in order, since the position of a column in the list is part of
    // what is checked.
    list(p, "target_columns", a.target_columns, b.target_columns);
    holder(p + ".query", a.query.get(), b.query.get());
  }
  void record(const std::string& p, const InsertRowStatement& a, const InsertRowStatement& b) {
    table(p + ".table", a.table, b.table);
    // The encoding flag and the stored length come before the row's bytes. If the encoding
    // differs, the report names that cause and not the first byte it changed.
    field(p, "encoded", a.encoded, b.encoded);
    field(p, "stored_length", a.stored_length, b.stored_length);
    list(p, "returning", a.returning, b.returning);
    list(p, "row", a.row, b.row);
  }
  void record(const std::string& p, const DataDefinitionStatement& a, const DataDefinitionStatement& b) {
    list(p, "record", a.record, b.record);
    field(p, "columns.size", a.columns.size(), b.columns.size());
    for (std::size_t i = 0; first.empty() && i < a.columns.size() && i < b.columns.size(); ++i) {
      const std::string e = indexed(p, "columns", i);
      const TableColumnEntry &x = a.columns[i], &y = b.columns[i];
      field(e, "number", x.number, y.number);
      // The name is a fixed array that may be full and have no NUL, so strnlen stops at its size.
      // What stands behind a NUL is not compared.
      field(e, "name", std::string(x.name, strnlen(x.name, sizeof x.name)), std::string(y.name, strnlen(y.name, sizeof y.name)));
      field(e, "kind", x.kind, y.kind);
      field(e, "type_or_domain", x.type_or_domain, y.type_or_domain);
      field(e, "nulls_allowed", x.nulls_allowed, y.nulls_allowed);
      list(e, "components", x.components, y.components);
    }
    value(p + ".rule", a.rule.get(), b.rule.get());
    holder(p + ".view", a.view.get(), b.view.get());
    list(p, "view_words", a.view_words, b.view_words);
    // value_or gives both sides a std::string, which field can compare and text_of can print. A
    // missing text shows as "(none)".
    field(p, "text", a.text.value_or("(none)"), b.text.value_or("(none)"));
    list(p, "privilege_columns", a.privilege_columns, b.privilege_columns);
  }
};

}  // namespace

// Returns an empty string when the walk finds no difference. The order of the arguments matters
// for reading the result: the expected value stands before "against", the actual one after it.
std::string statement_difference(const StatementRecord& expected, const StatementRecord& actual) {
  Difference d;
  d.statement(expected, actual);
  return d.first;
}

}  // namespace brenvox::test_trees
