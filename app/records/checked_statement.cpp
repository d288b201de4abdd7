// Statements run at once and checked (see checked_statement.h).
#include "app/records/checked_statement.h"

#include "controls/querycontrol/query_control.h"

namespace tavrel::records {

namespace corvinde = brenvox::corvinde;

bool run_checked(corvinde::QueryControl& control, const std::string& statement) {
  control.TestoDal = statement;
  // The && keeps ExecStatement from running when Send has already answered an error.
  return control.Send() == 0 && control.ExecStatement() == 0;
}

bool run_and_read(corvinde::QueryControl& control, const std::string& statement) {
  control.TestoDal = statement;
  // Exec may answer 1 after reading a Null last, so testing for 0 alone would report a program
  // that ran as failed.
  if (control.Send() == 0 && exec_ran(control.Exec())) return true;
  control.ShowUnshownError();
  return false;
}

bool run_checked_together(corvinde::QueryControl& control, const std::vector<std::string>& statements) {
  if (statements.size() == 1) return run_checked(control, statements.front());
  std::string text = "begin work;";
  // "A;" and "B;" give "begin work; A; B; commit work;"; an empty list still sends the begin and
  // the commit.
  for (const std::string& statement : statements) text += " " + statement;
  return run_checked(control, text + " commit work;");
}

}  // namespace tavrel::records
