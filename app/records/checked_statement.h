// Statements that change data, run at once and checked: the record-form
// engine and the forms send their inserts, updates and deletes through
// here, so that a statement never waits for the session's next execution
// with its error discarded, and its caller knows whether it was stored.
// The query control shows the engine's error itself when one fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::records {

// Sends and runs the statement; true when the engine ran it without error.
bool run_checked(brenvox::corvinde::QueryControl& control, const std::string& statement);

// Whether an Exec answer means the program ran: 0, or 1 when the last
// value it read was a Null.
inline bool exec_ran(std::int16_t answer) { return answer == 0 || answer == 1; }

// Sends and runs a program that answers rows (Exec), as the stored
// procedures that compute a result do; true when it ran. A failure is
// shown to the user.
bool run_and_read(brenvox::corvinde::QueryControl& control, const std::string& statement);

// Runs the statements (each ending with ";") as one text between "begin
// work;" and "commit work;": the engine stops at the first error and rolls
// back what the earlier ones did, so a record and its detail rows go
// together or not at all. A single statement is sent as it stands.
bool run_checked_together(brenvox::corvinde::QueryControl& control, const std::vector<std::string>& statements);

}  // namespace tavrel::records
