// Statements run at once and checked (see checked_statement.h).
#include "app/records/checked_statement.h"

#include "controls/querycontrol/query_control.h"

namespace tavrel::records {

namespace corvinde = brenvox::corvinde;

bool run_checked(corvinde::QueryControl& control, const std::string& statement) {
  control.TestoDal = statement;
  return control.Send() == 0 && control.ExecStatement() == 0;
}

}  // namespace tavrel::records
