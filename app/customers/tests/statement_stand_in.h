// What the installment-plan form's tests stand in for the statement form
// that opens it: a form named "Estratto" whose first grid holds the
// replaced bills' ids in column 7, and the question "Genera Rate" asks.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/grid.h"

namespace tavrel::customers::testing {

inline constexpr const char* kConfirmGeneration =
    "Conferma la generazione delle rate ? - Attenzione il processo \xE8 irreversibile!!";

inline constexpr const char* kStatementForm = R"(form Estratto mdi_child
caption "Estratto Conto"
tag "-"
control grid Grid1 0
)";

// One statement row per bill-id cell, under the header row.
inline void list_statement_bills(brenvox::forms::Grid& grid, const std::vector<std::string>& ids) {
  grid.set_cols(9);
  grid.set_rows(int(ids.size()) + 1);
  for (int r = 1; r <= int(ids.size()); ++r) grid.set_cell(r, 7, ids[std::size_t(r - 1)]);
}

}  // namespace tavrel::customers::testing
