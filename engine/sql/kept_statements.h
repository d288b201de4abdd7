// SELECT, UPDATE and DELETE statements kept compiled between executions. A
// procedure that runs the same statement for every row of a loop compiles
// it once: later executions copy the kept compile, put their operand
// values into its parameters (statement_parameters.h) and go to the
// optimizer as a fresh compile would, or take a SELECT's kept plan where
// no value decided it (KeptPlanning), so no plan is ever chosen on another
// execution's values. A kept compile is found again only for the same
// text, the same types and NULLs of its operands, the same values where the
// compile read them, the same DAL variables found under the names it looked
// up, the same current and statement database (ids no later open reuses),
// and no dictionary written since (a definition, a right, a domain, a
// dictionary fetched again after another connection's change). Statements
// that failed, that read a long value or a cursor's current row, are never
// kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/sql/change_statements.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/select_statement.h"
#include "engine/sql/statement_parameters.h"

namespace brenvox::sql {

// Each compiles the statement at the reader into out, or copies the kept
// compile of an earlier execution with this one's values; false after
// raising (or, for a pass-through database, without raising: see the
// catalog).
bool compile_select_kept(SqlCompiler& c, DictionaryCatalog& catalog, CompiledSelect& out);
bool compile_update_kept(SqlCompiler& c, DictionaryCatalog& catalog, CursorLookup cursors, UpdateStatement& out);
bool compile_delete_kept(SqlCompiler& c, DictionaryCatalog& catalog, CursorLookup cursors, DeleteStatement& out);

// The plan of a SELECT kept beside its compile: made by the optimizer on
// the compile's first execution, and kept when no decision of it read a
// parameter's value and the query goes to the dataserver whatever the
// values. Later executions with the same types and NULLs then take the
// plan with their own values instead of the optimizer's work; one whose
// plan would depend on the values is optimized afresh every time.
class KeptPlanning {
 public:
  // Before the optimizer runs on select.
  explicit KeptPlanning(const CompiledSelect& select);
  // After it planned select.
  void keep(const CompiledSelect& select);

 private:
  std::uint64_t kept_ = 0;
  std::vector<std::unique_ptr<OptimizerNode>> literals_;  // the compile's tagged literals
  std::optional<PlanReadWatch> watch_;
};

// Frees every kept statement (at library shutdown).
void forget_kept_statements();

}  // namespace brenvox::sql
