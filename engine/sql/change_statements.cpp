// UPDATE, DELETE and INSERT compiled into their statement records. UPDATE
// and DELETE resolve their SET values and WHERE condition in a query scope
// that holds only the target table; INSERT builds its row in the table's
// stored row layout, every column not given left to the dataserver's
// default, or compiles its source query and converts its result columns to
// the target columns' types.
#include "engine/sql/change_statements.h"
#include "engine/sql/statement_parameters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/dictionary/privileges.h"
#include "engine/sql/condition_nodes.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/query_block.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/record_codec.h"
#include "engine/wire/row_layout.h"

namespace brenvox::sql {
namespace {

// One-row INSERT records of this many bytes or more send their row encoded.
constexpr std::size_t kEncodedRecordBytes = 571;

// The statement's table, named as a FROM entry names one; database_named
// receives the database part of the name.
bool target_table(SqlCompiler& c, std::uint32_t right, CatalogTable& out, std::string* database_named = nullptr) {
  QualifiedName qualified;
  if (!take_qualified_name(c.tokens, qualified)) return false;
  const auto& [database, owner, name] = qualified;
  if (!c.catalog) {
    value_raise(err::kNoConnection);
    return false;
  }
  if (database_named) *database_named = database;
  return c.catalog->find_target_table(database, owner, name, right, out);
}

// The column of the table by name; null after raising.
const CatalogColumn* named_column(const CatalogTable& table, const std::string& name) {
  for (const CatalogColumn& column : table.columns)
    if (names_equal(column.name, name)) return &column;
  value_raise(err::kUnknownColumn, name.c_str());
  return nullptr;
}

// A NULL literal of the type: indicator and value bytes 1.
ValueNode null_literal(TypeWord type) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = type;
  n->is_null = kNullIndicator;
  n->value.assign(type_length(type), kNullIndicator);
  return n;
}

// The scope of UPDATE and DELETE: the target table alone, as FROM entry 0,
// current while the statement's values and condition compile.
class TargetScope {
 public:
  TargetScope(SqlCompiler& c, CatalogTable table) : c_(c), saved_(c.scope) {
    ScopeTable entry;
    entry.alias = table.name;
    entry.table = std::move(table);
    scope_.tables.push_back(std::move(entry));
    scope_.base_tables = 1;
    c_.scope = &scope_;
  }
  ~TargetScope() { c_.scope = saved_; }
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;
  const CatalogTable& table() const { return scope_.tables[0].table; }

 private:
  SqlCompiler& c_;
  QueryScope* saved_;
  QueryScope scope_;
};

// An optional WHERE: a restriction over a scan of the target table, or the
// all-rows flag.
bool where_clause(SqlCompiler& c, CursorLookup cursors, const CatalogTable& table, const std::vector<SetEntry>* sets,
                  std::uint16_t& all_rows, std::unique_ptr<ExprHolder>& where) {
  StatementTokens& t = c.tokens;
  all_rows = 1;
  if (!t.accept(tok::kWhere)) return true;
  ValueNode condition;
  if (t.accept(tok::kCurrent)) {
    // The condition is the cursor's current row: no kept compile stands for it.
    refuse_keeping(t);
    t.accept(tok::kOf);
    std::string name;
    if (!take_name(t, name)) return false;
    CursorState* cursor = cursors(name.c_str());
    if (!cursor) return false;
    condition = current_of_condition({table.database_number, table.key}, sets, cursor);
    if (!condition) return false;
  } else {
    TableBitset referenced;
    SearchContext context{0, 0, &referenced, nullptr};
    condition = parse_condition(c, context);
    if (!condition) return false;
    if (referenced.count() == 0) {
      value_raise(err::kNoColumnInWhere);
      return false;
    }
    if (condition->type != kBooleanResult) {
      value_raise(err::kBooleanRequired);
      return false;
    }
  }
  auto restriction = std::make_unique<ExprNode>();
  restriction->operation = PlanOperation::restriction;
  restriction->child = std::make_unique<ExprNode>();
  restriction->child->operation = PlanOperation::table_scan;
  restriction->condition = std::move(condition);
  where = std::make_unique<ExprHolder>();
  where->plan = std::move(restriction);
  where->tables.push_back({table.database_number, table.key});
  all_rows = 0;
  return true;
}

// The projection that the result columns of an INSERT's query come from:
// the root, the child of a sort, or a new one listing every result column.
ExprNode& result_projection(ExprHolder& query) {
  ExprNode* node = query.plan.get();
  if (node->operation == PlanOperation::sort && node->child &&
      node->child->operation == PlanOperation::projection)
    return *node->child;
  if (node->operation == PlanOperation::projection) return *node;
  auto projection = std::make_unique<ExprNode>();
  projection->operation = PlanOperation::projection;
  const ResultDescription& result = *query.result;
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    const ColumnSource& source = result.sources[i];
    projection->projections.push_back(
        {source.table, source.column, column_node(result.columns[i].type, source.table, source.column, 0)});
  }
  projection->child = std::move(query.plan);
  query.plan = std::move(projection);
  return *query.plan;
}

// A conversion the statement wrote to a size longer than its column's
// stays as written: the store then takes its value only where it fits, as
// it takes an unconverted one, instead of the cut a relabelled conversion
// would make.
bool keeps_written_size(const OptimizerNode& value, TypeWord column) {
  return value.kind == ValueKind::conversion && shortens(value.type, column);
}

ValueNode stored_convert(TypeWord column, ValueNode value) {
  if (keeps_written_size(*value, column)) return value;
  return expr_convert(column, std::move(value));
}

// An INSERT without a column list needs the table's insert right, or
// that right on every one of its columns.
bool may_insert_every_column(SqlCompiler& c, const CatalogTable& table) {
  if (c.catalog->may_insert_column(table, 0, true)) return true;
  for (const CatalogColumn& column : table.columns)
    if (!c.catalog->may_insert_column(table, column.position, true))
      return c.catalog->may_insert_column(table, 0, false);  // raises the table's refusal
  return true;
}

// INSERT ... SELECT: the query's visible result columns, each converted
// to its target column's type in a slot of its own.
bool insert_query(SqlCompiler& c, const CatalogTable& table, std::vector<std::uint16_t> targets,
                  StatementRecord& out) {
  std::unique_ptr<ExprHolder> query = compile_query_block(c, nullptr);
  if (!query) return false;
  ResultDescription& result = *query->result;
  if (result.columns.size() - result.hidden != targets.size()) {
    value_raise(err::kInsertColumnCount);
    return false;
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const TypeWord target = table.columns[targets[i] - 1].type;
    if (result.columns[i].type == target) continue;
    ProjectionEntry& entry = result_projection(*query).projections[i];
    if (keeps_written_size(*entry.value, target)) continue;
    if (!(entry.value = expr_convert(target, std::move(entry.value)))) return false;
    entry.table = kComputedTable;
    entry.column = result.slots;
    result.sources[i] = {kComputedTable, result.slots, 0};
    ++result.slots;
    result.columns[i].type = target;
    result.row_size = compute_row_layout(static_cast<std::uint16_t>(result.columns.size()), result.columns.data());
  }
  InsertQueryStatement statement;
  statement.table = {table.database_number, table.key};
  statement.query = std::move(query);
  statement.target_columns = std::move(targets);
  out = std::move(statement);
  return true;
}

// RETURNING [(column {, column})] [INTO cursor]: the inserted row's
// columns that the user may read come back into the cursor.
bool returning_clause(SqlCompiler& c, const CatalogTable& table, InsertRowStatement& out) {
  StatementTokens& t = c.tokens;
  if (t.accept(tok::kLParen)) {
    do {
      std::string name;
      if (!take_name(t, name)) return false;
      const CatalogColumn* column = named_column(table, name);
      if (!column || !c.catalog->may_read_column(table, column->position)) return false;
      out.returning.push_back(column->position);
    } while (t.accept(tok::kComma));
    t.accept(tok::kRParen);
  } else {
    for (const CatalogColumn& column : table.columns) {
      if (!c.catalog->may_read_column(table, column.position)) return false;
      out.returning.push_back(column.position);
    }
  }
  if (t.accept(tok::kInto) && !take_name(t, c.returning_cursor)) return false;
  return true;
}

// INSERT ... VALUES: one row in the table's stored layout, every byte not
// given until a value arrives. The shape, when given, receives the row
// before its values and where each value goes.
bool insert_row(SqlCompiler& c, const CatalogTable& table, const std::vector<std::uint16_t>& targets,
                StatementRecord& out, InsertShape* shape) {
  StatementTokens& t = c.tokens;
  std::vector<ColumnDescriptor> columns;
  InsertRowStatement statement;
  if (!insert_row_node(table, columns, statement)) return false;
  if (shape) shape->row = statement;
  if (t.accept(tok::kValues)) {
    if (!t.accept(tok::kLParen)) {
      value_raise(err::kValueCount);
      return false;
    }
    std::size_t given = 0;
    while (given < targets.size() && !t.at(tok::kRParen)) {
      if (given > 0 && !t.accept(tok::kComma)) break;
      const ValueRecord* value = nullptr;
      const std::size_t column = targets[given] - 1u;
      if (!t.accept(tok::kNull)) {
        if (!t.at_operand()) break;
        if (shape) shape->values.push_back({t.operand_index(), column});
        if (!(value = t.take_operand())) return false;
      } else if (shape) {
        insert_fill_column(shape->row.row, columns[column], nullptr);
      }
      if (!insert_fill_column(statement.row, columns[column], value, c.catalog)) return false;
      ++given;
    }
    if (given != targets.size() || !t.accept(tok::kRParen)) {
      value_raise(err::kValueCount);
      return false;
    }
  }
  if (shape) shape->columns = columns;
  if (!insert_finish_row(statement, columns, c.catalog && c.catalog->rows_in_other_byte_order())) return false;
  out = std::move(statement);
  return true;
}

// "column = value" for the place'th column of the cursor's row, or null
// when that value is NULL (leaving the node ok).
ValueNode column_equals(NodeAllocator& nodes, CursorState& cursor, const std::uint8_t* row, std::size_t place,
                        bool* ok) {
  const ColumnDescriptor& column = cursor.columns[place];
  if (row[column.null_offset] != 0) return nullptr;
  ValueRecord* value = row_column_value(column, row);
  if (!value) {
    *ok = false;
    return nullptr;
  }
  ValueNode literal = literal_node(*value);
  value_release(value);
  ValueNode reference = new_column_node(nodes, column.type, 0, cursor.update_list->columns[place]);
  ValueNode pair = new_operator_node2(nodes, op_word::kEqual, std::move(reference), std::move(literal));
  if (!pair) *ok = false;
  return pair;
}

ValueNode change_and_of(NodeAllocator& nodes, ValueNode left, ValueNode right) {
  if (!left) return right;
  return new_operator_node2(nodes, op_word::kAnd, std::move(left), std::move(right));
}

}  // namespace

std::unique_ptr<OptimizerNode> current_of_condition(const TableReference& table, const std::vector<SetEntry>* sets,
                                                    CursorState* cursor) {
  const UpdateList* list = cursor->update_list.get();
  if (!list) {
    value_raise(err::kNotForUpdate);
    return nullptr;
  }
  if (cursor->position != cursor_position::kOnRow) {
    value_raise(err::kNoCurrentRow);
    return nullptr;
  }
  ErrorCode error = 0;
  const std::uint8_t* row = cursor_current_row(cursor, &error);
  if (!row) {
    value_raise(error ? error : err::kNoCurrentRow);
    return nullptr;
  }
  if (list->database != table.database || list->table != table.table) {
    value_raise(err::kOtherTable);
    return nullptr;
  }
  if (!list->updatable.empty()) {
    if (!sets) {
      value_raise(err::kNotSelectedForUpdate);
      return nullptr;
    }
    for (const SetEntry& e : *sets)
      if (std::find(list->updatable.begin(), list->updatable.end(), e.column) == list->updatable.end()) {
        value_raise(err::kNotSelectedForUpdate);
        return nullptr;
      }
  }
  NodeAllocator nodes;
  bool ok = true;
  // The primary key names the row unless one of its values is NULL.
  ValueNode condition;
  bool key_complete = !list->key.empty();
  for (std::uint16_t place : list->key) {
    ValueNode pair = column_equals(nodes, *cursor, row, place, &ok);
    if (!pair) {
      key_complete = false;
      break;
    }
    condition = change_and_of(nodes, std::move(condition), std::move(pair));
  }
  if (!key_complete) {
    condition.reset();
    for (std::size_t place = 0; place < list->columns.size() && ok; ++place)
      if (ValueNode pair = column_equals(nodes, *cursor, row, place, &ok))
        condition = change_and_of(nodes, std::move(condition), std::move(pair));
  }
  if (!ok) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  if (!condition) value_raise(err::kAllValuesNull);
  return condition;
}

namespace {

enum class LongSource { none, made, failed };

// A binary variable or operand that is the whole SET value of a LONGCHAR
// column, or a text one of a LONGBIN column, is converted here as an
// INSERT converts it (hexadecimal digits with the session's binary-as-hex
// setting, the bytes relabelled without it), and what it makes goes up in
// its place: the dataserver does not know that setting.
LongSource converted_long_source(SqlCompiler& c, TypeWord column_type, ValueNode& out) {
  StatementTokens& t = c.tokens;
  const unsigned to = type_storage(column_type);
  if ((to != SC_LONGBIN && to != SC_LONGCHAR) || !c.catalog) return LongSource::none;
  // Only a value that is all of the SET value: one in an expression stays
  // with the expression.
  const std::uint8_t after = t.peek_kind();
  if (after != tok::kComma && after != tok::kWhere && after != tok::kSemicolon && after != tok::kEnd)
    return LongSource::none;
  const bool operand = t.at_operand();
  const ValueRecord* v = nullptr;
  if (operand) {
    v = t.operand_at(t.operand_index());
    if (!v) return LongSource::failed;
  } else if (is_name_token(t.kind())) {
    v = t.variable(t.text());
  }
  const unsigned from = v ? v->storage() : 0;
  const bool binary = from == SC_BINARY || from == SC_VARBINARY || from == SC_LONGBIN;
  const bool text = from == SC_CHAR || from == SC_VARCHAR || from == SC_LONGCHAR;
  if (!(to == SC_LONGCHAR ? binary : text)) return LongSource::none;
  if (operand) {
    if (!t.take_operand()) return LongSource::failed;
  } else {
    t.skip();
  }
  // The value made depends on the source's bytes: no kept compile stands for it.
  refuse_keeping(t);
  ValueRecord* converted = c.catalog->convert_to_long(column_type, v);
  if (!converted) return LongSource::failed;
  if (!converted->null && !c.catalog->place_long_value(converted->data())) {
    value_release(converted);
    return LongSource::failed;
  }
  out = literal_node(*converted);
  value_release(converted);
  return out ? LongSource::made : LongSource::failed;
}

}  // namespace

bool compile_update_statement(SqlCompiler& c, CursorLookup cursors, UpdateStatement& out) {
  StatementTokens& t = c.tokens;
  t.skip();
  CatalogTable table;
  if (!target_table(c, 0, table)) return false;
  out.table = {table.database_number, table.key};
  c.change_target = std::make_shared<const CatalogTable>(table);
  const TargetScope scope(c, std::move(table));
  t.accept(tok::kSet);
  do {
    std::string name;
    if (!take_name(t, name)) return false;
    const CatalogColumn* column = named_column(scope.table(), name);
    if (!column || !c.catalog->may_update_column(scope.table(), column->position)) return false;
    for (const SetEntry& earlier : out.sets)
      if (earlier.column == column->position) {
        value_raise(err::kColumnRepeatedInUpdate, column->name.c_str());
        return false;
      }
    t.accept(tok::kAssign);
    ValueNode value;
    if (t.accept(tok::kNull)) {
      value = null_literal(column->type);
    } else if (const LongSource made = converted_long_source(c, column->type, value); made != LongSource::none) {
      if (made == LongSource::failed) return false;
    } else {
      TableBitset referenced;
      SearchContext context{0, 0, &referenced, nullptr};
      value = parse_condition(c, context);
      if (value && value->type != column->type) value = stored_convert(column->type, std::move(value));
      if (!value) return false;
    }
    out.sets.push_back({column->position, std::move(value)});
  } while (t.accept(tok::kComma));
  return where_clause(c, cursors, scope.table(), &out.sets, out.all_rows, out.where);
}

bool compile_delete_statement(SqlCompiler& c, CursorLookup cursors, DeleteStatement& out) {
  StatementTokens& t = c.tokens;
  t.skip();
  t.accept(tok::kFrom);
  CatalogTable table;
  if (!target_table(c, dictionary::PRIV_DELETE, table)) return false;
  out.table = {table.database_number, table.key};
  c.change_target = std::make_shared<const CatalogTable>(table);
  const TargetScope scope(c, std::move(table));
  return where_clause(c, cursors, scope.table(), nullptr, out.all_rows, out.where);
}

bool insert_row_node(const CatalogTable& table, std::vector<ColumnDescriptor>& columns, InsertRowStatement& out) {
  columns.assign(table.columns.size(), ColumnDescriptor{});
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].type = table.columns[i].type;
  const std::uint32_t row_size = compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());
  const std::size_t row_field = std::size_t{row_size} + wire::packed::kStoredRowExtra;
  if (row_field > UINT16_MAX) {
    value_raise(err::kRowTooLarge);
    return false;
  }
  out.table = {table.database_number, table.key};
  out.stored_length = static_cast<std::uint16_t>(row_size);
  // The row area the packer copies: the row field rounded up.
  out.row.assign(wire::packed::insert_row_record_bytes(row_field) - wire::packed::kInsertRow, kNotGiven);
  return true;
}

// Stores one value, converted to the column's type, at the column's place
// in the row; a NULL (or no value) as its indicator over the value bytes.
bool insert_fill_column(std::vector<std::uint8_t>& row, const ColumnDescriptor& column, const ValueRecord* value,
                        QueryCatalog* catalog) {
  const std::uint32_t width = type_length(column.type);
  if (!value) {
    row[column.null_offset] = kNullIndicator;
    std::memset(row.data() + column.data_offset, kNullIndicator, width);
    return true;
  }
  switch (value_convert_placed(column.type, value, row.data() + column.data_offset)) {
    case PlacedConversion::done:
      row[column.null_offset] = 0;
      return true;
    case PlacedConversion::failed:
      return false;
    case PlacedConversion::no_direct_path:
      break;
  }
  const unsigned target = type_storage(column.type);
  ValueRecord* converted = catalog && (target == SC_LONGBIN || target == SC_LONGCHAR)
                               ? catalog->convert_to_long(column.type, value)
                               : value_convert(column.type, value_copy(value));
  if (!converted) return false;
  const unsigned storage = converted->storage();
  if (catalog && !converted->null && (storage == SC_LONGBIN || storage == SC_LONGCHAR) &&
      !catalog->place_long_value(converted->data())) {
    value_release(converted);
    return false;
  }
  row[column.null_offset] = converted->null;
  if (converted->null) {
    std::memset(row.data() + column.data_offset, converted->null, width);
  } else {
    std::memset(row.data() + column.data_offset, 0, width);
    std::memcpy(row.data() + column.data_offset, converted->data(), std::min(width, converted->length()));
  }
  value_release(converted);
  return true;
}

// A row whose record would reach kEncodedRecordBytes travels run-length
// encoded; the row field then holds the encoded length.
bool insert_finish_row(InsertRowStatement& statement, const std::vector<ColumnDescriptor>& columns, bool peer_order) {
  const std::uint16_t row_size = statement.stored_length;
  if (peer_order && !wire::convert_rows({statement.row.data(), row_size}, row_size, columns,
                                        wire::PeerOrderCodec(wire::PeerOrderCodec::Direction::to_peer))) {
    value_raise(err::kRowTooLarge);
    return false;
  }
  if (wire::packed::insert_row_record_bytes(std::size_t{row_size} + wire::packed::kStoredRowExtra) <
      kEncodedRecordBytes)
    return true;
  const std::uint32_t bound = wire::record_encode_bound(row_size);
  if (bound > UINT16_MAX - wire::packed::kStoredRowExtra) {
    value_raise(err::kRowTooLarge);
    return false;
  }
  std::vector<std::uint8_t> encoded(bound);
  auto length = static_cast<std::uint16_t>(bound);
  if (wire::record_encode(statement.row.data(), row_size, encoded.data(), &length) != err::kOk) {
    value_raise(err::kRowTooLarge);
    return false;
  }
  encoded.resize(wire::packed::insert_row_record_bytes(std::size_t{length} + wire::packed::kStoredRowExtra) -
                 wire::packed::kInsertRow);
  statement.row = std::move(encoded);
  statement.stored_length = length;
  statement.encoded = 1;
  return true;
}

bool compile_insert_statement(SqlCompiler& c, StatementRecord& out, InsertShape* shape) {
  StatementTokens& t = c.tokens;
  t.skip();
  t.accept(tok::kInto);
  CatalogTable table;
  if (!target_table(c, 0, table, shape ? &shape->database : nullptr)) return false;
  c.change_target = std::make_shared<const CatalogTable>(table);
  std::vector<std::uint16_t> targets;
  if (t.accept(tok::kLParen)) {
    do {
      std::string name;
      if (!take_name(t, name)) return false;
      const CatalogColumn* column = named_column(table, name);
      if (!column || !c.catalog->may_insert_column(table, column->position, false)) return false;
      targets.push_back(column->position);
    } while (t.accept(tok::kComma));
    t.accept(tok::kRParen);
  } else {
    for (const CatalogColumn& column : table.columns) targets.push_back(column.position);
    if (!may_insert_every_column(c, table)) return false;
  }
  if (t.at(tok::kSelect)) return insert_query(c, table, std::move(targets), out);
  if (!insert_row(c, table, targets, out, shape)) return false;
  auto& row = std::get<InsertRowStatement>(out);
  if (t.accept(tok::kReturning) && !returning_clause(c, table, row)) return false;
  if (shape) {
    shape->table = c.change_target;
    shape->row.returning = row.returning;
    shape->operand_count = t.operand_index();
    shape->returning_cursor = c.returning_cursor;
  }
  return true;
}

bool insert_from_shape(SqlCompiler& c, const InsertShape& shape, StatementRecord& out) {
  InsertRowStatement statement = shape.row;
  for (const InsertShape::OperandColumn& value : shape.values) {
    const ValueRecord* operand = c.tokens.operand_at(value.operand);
    if (!operand || !insert_fill_column(statement.row, shape.columns[value.column], operand, c.catalog)) return false;
  }
  if (!insert_finish_row(statement, shape.columns, c.catalog && c.catalog->rows_in_other_byte_order())) return false;
  c.tokens.set_operand_index(shape.operand_count);
  c.change_target = shape.table;
  c.returning_cursor = shape.returning_cursor;
  out = std::move(statement);
  return true;
}

}  // namespace brenvox::sql
