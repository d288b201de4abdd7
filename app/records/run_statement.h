// Statements without result that must not be left pending: a delete, an
// insert or an update that the user is told has happened. The query
// control's Execute leaves a statement to run at the session's next
// execution, which discards its error; this runs it at once and shows the
// engine's error when it fails.
#pragma once

#include <string>

namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::records {

// What the program ends with, so that the query control's reading of the
// current cursor after the statement finds a cursor of its own, and empty.
inline constexpr const char* kEmptySelection = " select 0 where 1 = 0 for extract;";

// Sends `statement` and runs it in batch mode (no row-count question); false
// when it failed, after the error has been shown.
bool RunStatement(brenvox::corvinde::QueryControl& control, const std::string& statement);

}  // namespace tavrel::records
