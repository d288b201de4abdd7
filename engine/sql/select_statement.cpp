// Compiling a SELECT statement and answering table-less selects locally.
#include "engine/sql/select_statement.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/sql/constant_tests.h"
#include "engine/sql/query_block.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/row_block.h"

namespace brenvox::sql {

// Compiles a SELECT into a record with its cursor name and mode, builds the column and key lists
// of a FOR UPDATE cursor, and decides whether a query needs the dataserver. The query block is
// compiled first, because the update list is read off its plan, its result description and the
// tables left in the compiler. Key columns that were not selected are appended to that plan and
// description together, so their positions agree. Failures in these steps leave the query null.
// The local answer then works on the plan's shape, and on literals where no table has to be read.
bool compile_select_statement(SqlCompiler& c, CompiledSelect& out) {
  out.record.query = compile_query_block(c, nullptr);
  if (!out.record.query) return false;
  StatementTokens& t = c.tokens;
  if (t.accept(tok::kInto)) {
    out.cursor_name = t.text();
    t.skip();
  }
  if (t.accept(tok::kFor)) {
    const std::uint8_t k = t.kind();
    // EXTRACT and SHARED make the cursor scroll; READONLY is consumed but leaves the mode as it
    // was. An UPDATE may follow any of the three or stand alone.
    if (k == tok::kExtract || k == tok::kShared) out.mode = kScrolling;
    if (k == tok::kExtract || k == tok::kReadonly || k == tok::kShared) t.skip();
    if (t.accept(tok::kUpdate)) {
      out.update_list = build_update_list(c, *out.record.query);
      if (!out.update_list) {
        // Dropping the query leaves the same state as a failed query block, with no half-extended
        // plan behind.
        out.record.query.reset();
        return false;
      }
      out.record.for_update = 1;
    }
  }
  return true;
}

namespace {

// The projection of a FOR UPDATE query: the root, or the child of a sort.
ExprNode* update_projection(ExprHolder& query) {
  ExprNode* node = query.plan.get();
  // One sort at the root is looked through; any other operation above the projection yields null,
  // which the caller turns into an error.
  if (node && node->operation == PlanOperation::sort) node = node->child.get();
  return node && node->operation == PlanOperation::projection ? node : nullptr;
}

// UPDATE OF a, b or UPDATE (a, b): the positions of the named columns.
bool updatable_columns(SqlCompiler& c, const CatalogTable& table, std::vector<std::uint16_t>& out) {
  StatementTokens& t = c.tokens;
  const bool parenthesised = t.accept(tok::kLParen);
  // Without a column list the output stays empty and the call still succeeds.
  if (!parenthesised && !t.accept(tok::kOf)) return true;
  do {
    std::string name;
    if (t.at_operand()) {
      const ValueRecord* v = t.take_operand();
      if (!v) return false;
      ValueRecord* text = value_convert(type_word_of(SC_VARCHAR, 0), value_copy(v));
      if (!text) return false;
      // The converted text starts after a two-byte count. The resize then cuts it at the first
      // zero byte, so five counted bytes holding "ab" and three zeros name the column ab.
      name.assign(reinterpret_cast<const char*>(text->data() + 2), counted_length(text->data()));
      name.resize(std::char_traits<char>::length(name.c_str()));
      value_release(text);
    } else {
      name = t.text();
      t.skip();
    }
    const CatalogColumn* column = nullptr;
    for (const CatalogColumn& candidate : table.columns)
      if (names_equal(candidate.name, name)) column = &candidate;
    if (!column) {
      value_raise(err::kUnknownColumn, name.c_str());
      return false;
    }
    if (!c.catalog->may_update_column(table, column->position)) return false;
    out.push_back(column->position);
  } while (t.accept(tok::kComma));
  if (parenthesised) t.accept(tok::kRParen);
  return true;
}

}  // namespace

std::unique_ptr<UpdateList> build_update_list(SqlCompiler& c, ExprHolder& query) {
  if (query.tables.size() != 1 || c.statement_tables.size() != 1) {
    value_raise(err::kOneTableForUpdate);
    return nullptr;
  }
  ExprNode* projection = update_projection(query);
  if (!projection) {
    value_raise(err::kIllegalForUpdate);
    return nullptr;
  }
  const CatalogTable& table = c.statement_tables[0];
  if (table.primary_key.empty()) {
    value_raise(err::kPrimaryKeyForUpdate);
    return nullptr;
  }
  // The cursor's columns must map straight back to columns of the one table, so a selected a + 1
  // is refused here.
  for (const ProjectionEntry& entry : projection->projections)
    if (entry.table != 0 || !entry.value || entry.value->kind != ValueKind::column) {
      value_raise(err::kIllegalForUpdate);
      return nullptr;
    }
  // Key columns that are not selected come along hidden.
  ResultDescription& result = *query.result;
  // With key columns 1 and 3 and a select of columns 3 and 5, column 1 is appended, giving 3, 5, 1
  // with one hidden. Positions count from 1, hence the subtraction when indexing the table's
  // columns.
  for (std::uint16_t position : table.primary_key) {
    bool selected = false;
    for (const ProjectionEntry& entry : projection->projections) selected |= entry.column == position;
    if (selected) continue;
    const CatalogColumn& column = table.columns[position - 1];
    ColumnDescriptor descriptor;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", column.name.c_str());
    descriptor.type = column.type;
    result.columns.push_back(descriptor);
    result.sources.push_back({0, position, column.domain});
    ++result.hidden;
    ++projection->hidden_entries;
    projection->projections.push_back({0, position, column_node(column.type, 0, position, 0)});
  }
  // Checked after the key columns are added, so hidden columns count towards the limit too.
  if (result.columns.size() > kMaxSelectItems) {
    value_raise(err::kTooManyColumns);
    return nullptr;
  }
  // The layout is computed again because the appended descriptors have no offsets yet and the row
  // has grown.
  result.row_size = compute_row_layout(static_cast<std::uint16_t>(result.columns.size()), result.columns.data());
  auto list = std::make_unique<UpdateList>();
  list->database = query.tables[0].database;
  list->table = query.tables[0].table;
  for (const ProjectionEntry& entry : projection->projections) list->columns.push_back(entry.column);
  // The key is stored as indexes into the list's columns, in primary key order: columns 3, 5, 1
  // with key 1, 3 give 2, 0. The break takes the first occurrence when a column is selected twice.
  for (std::uint16_t position : table.primary_key)
    for (std::size_t i = 0; i < list->columns.size(); ++i)
      if (list->columns[i] == position) {
        list->key.push_back(static_cast<std::uint16_t>(i));
        break;
      }
  // The column names are read last, so errors about the query itself are raised before those about
  // a named column.
  if (!updatable_columns(c, table, list->updatable)) return nullptr;
  return list;
}

// Follows the same walk down the plan as answer_locally and must change with it: a true result
// lets a kept plan be sent without asking that function again.
bool sent_whatever_values(const ExprHolder& query) {
  const ExprNode* plan = query.plan.get();
  if (!plan || plan->operation != PlanOperation::projection) return true;
  const ExprNode* below = plan->child.get();
  while (below && below->operation == PlanOperation::join) below = below->child.get();
  if (!below) return false;
  // A condition a = 5 over a table scan gives true, since its root is an operator whatever the 5
  // becomes. A condition that is itself a literal gives false, because its value decides the
  // answer.
  if (below->operation == PlanOperation::restriction &&
      (!below->child || below->child->operation == PlanOperation::table_scan))
    return below->child && !(below->condition && below->condition->kind == ValueKind::literal);
  return true;
}

LocalAnswer answer_locally(const ExprHolder& query, std::vector<std::uint8_t>& block) {
  const ExprNode* plan = query.plan.get();
  if (!plan || plan->operation != PlanOperation::projection) return LocalAnswer::send;
  const ExprNode* below = plan->child.get();
  while (below && below->operation == PlanOperation::join) below = below->child.get();
  bool one_row = below == nullptr;
  if (below && below->operation == PlanOperation::restriction &&
      (!below->child || below->child->operation == PlanOperation::table_scan)) {
    const OptimizerNode* condition = below->condition.get();
    if (condition && condition->kind == ValueKind::literal && type_storage(condition->type) == SC_BOOLEAN) {
      // FALSE, and the unknown result of a comparison with NULL, select nothing.
      if (!is_const_true(*condition)) return LocalAnswer::no_rows;
      // A true condition yields the local row only when there is no table below; over a table scan
      // the rows still have to come from the dataserver.
      one_row = below->child == nullptr;
    } else if (!below->child) {
      value_raise(err::kNoColumnInRow);
      return LocalAnswer::failed;
    }
  }
  if (!one_row) return LocalAnswer::send;

  const ResultDescription& d = *query.result;
  // Filling the row with the null indicator first means that a column the loop skips reads as
  // NULL.
  std::vector<std::uint8_t> row(d.row_size, kNullIndicator);
  for (std::size_t i = 0; i < plan->projections.size() && i < d.columns.size(); ++i) {
    const OptimizerNode* v = plan->projections[i].value.get();
    if (!v || v->kind != ValueKind::literal) continue;
    const ColumnDescriptor& column = d.columns[i];
    row[column.null_offset] = v->is_null;
    if (!v->is_null && v->type == column.type)
      std::memcpy(row.data() + column.data_offset, v->value.data(),
                  std::min<std::size_t>(v->value.size(), type_length(column.type)));
  }
  wire::RowBlockHeader header;
  // This single block is the whole answer, so it is marked as the last one.
  header.last = true;
  header.row_length = d.row_size;
  if (wire::row_block_write(header, {row}, wire::host_order(), block) != err::kOk) {
    value_raise(err::kTooManyColumns);
    return LocalAnswer::failed;
  }
  return LocalAnswer::one_row;
}

}  // namespace brenvox::sql
