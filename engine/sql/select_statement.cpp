// Compiling a SELECT statement and answering table-less selects locally.
#include "engine/sql/select_statement.h"

#include <cstring>

#include "engine/sql/constant_tests.h"
#include "engine/sql/query_block.h"
#include "engine/sql/sql_errors.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/row_block.h"

namespace brenvox::sql {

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
    if (k == tok::kExtract || k == tok::kShared) out.mode = kScrolling;
    if (k == tok::kExtract || k == tok::kReadonly || k == tok::kShared) t.skip();
    if (t.at(tok::kUpdate)) {
      // The update list of FOR UPDATE comes with the cursor-editing statements.
      value_raise(sql_code::kNotImplemented);
      out.record.query.reset();
      return false;
    }
  }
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
      one_row = below->child == nullptr;
    } else if (!below->child) {
      value_raise(sql_code::kNoColumnInRow);
      return LocalAnswer::failed;
    }
  }
  if (!one_row) return LocalAnswer::send;

  const ResultDescription& d = *query.result;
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
  header.last = true;
  header.row_length = d.row_size;
  if (wire::row_block_write(header, {row}, wire::host_order(), block) != wire::format_code::kOk) {
    value_raise(sql_code::kTooManyColumns);
    return LocalAnswer::failed;
  }
  return LocalAnswer::one_row;
}

}  // namespace brenvox::sql
