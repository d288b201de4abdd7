// SELECT at run time: the statement's code stream and argument frame go to
// the SQL compiler; a select that the client answers itself fills the
// statement's cursor at once, any other goes to the statement's database.
#include "engine/interp/select_handler.h"

#include <utility>

#include "engine/interp/arguments.h"
#include "engine/interp/interp.h"
#include "engine/interp/layer_stand_ins.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/select_statement.h"
#include "engine/sql/sql_errors.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {
namespace {

// A DAL variable's value stands for a name in SQL; cursors and routines
// are not values.
const ValueRecord* variable_value(const char* name) {
  SymbolRecord* symbol = symbol_find(false, name);
  if (!symbol || (symbol->kind & (kSymCursor | kSymRoutineKinds))) return nullptr;
  return symbol->value;
}

}  // namespace

std::uintptr_t exec_select() {
  sql::StatementTokens tokens(
      g_interp.token, [](std::uint32_t index) -> const ValueRecord* { return get_argument(index, 1); },
      variable_value);
  sql::DictionaryCatalog catalog;
  sql::SqlCompiler compiler{tokens, &catalog, nullptr};
  sql::CompiledSelect select;
  if (!sql::compile_select_statement(compiler, select)) return 0;
  current_session()->operand_counter = tokens.operand_index();

  std::vector<std::uint8_t> block;
  const ResultDescription& result = *select.record.query->result;
  switch (sql::answer_locally(*select.record.query, block)) {
    case sql::LocalAnswer::one_row:
    case sql::LocalAnswer::no_rows:
      make_describe_cursor(result.columns, result.row_size, true, std::move(block));
      return 0;
    case sql::LocalAnswer::send:
      // Queueing the packed statement waits for the cursors that receive
      // its rows.
      value_raise(catalog.statement_database() && catalog.statement_database()->connection
                      ? sql::sql_code::kNotImplemented
                      : sql::sql_code::kNoConnection);
      return 0;
    case sql::LocalAnswer::failed:
      return 0;
  }
  return 0;
}

}  // namespace brenvox
