// RunStatement (see run_statement.h).
#include "app/records/run_statement.h"

#include <brenvox/cl.h>

#include "controls/querycontrol/query_control.h"

namespace tavrel::records {

namespace {
constexpr std::int16_t kBatch = 1;  // the query control's Tipo for batches
}

bool RunStatement(brenvox::corvinde::QueryControl& control, const std::string& statement) {
  const std::int16_t tipo = control.Tipo;
  control.Tipo = kBatch;
  control.TestoDal = statement;
  bool done = control.Send() == 0;
  if (done) {
    control.TestoDal = kEmptySelection;
    done = control.Send() == 0;
  }
  if (done) {
    const std::int16_t answer = control.Exec();
    done = answer == 0 || answer == 1;
    // A program that fails at once has had its error shown by the control;
    // one that fails after it has been running (Exec answers the state it
    // first found, not the error) leaves the error to its caller.
    if (!done && answer != CL_ERROR && control.Stato == CL_ERROR) control.DispErr();
  }
  control.Tipo = tipo;
  return done;
}

}  // namespace tavrel::records
