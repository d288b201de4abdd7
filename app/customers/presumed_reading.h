// The presumed reading ("Consumo"): the stored procedure CalcPres proposes
// the reading of the customer's meter at the form's reference date from the
// reading selected on the readings grid and the latest one, and the
// proposal goes into a new row of the readings grid for the user to check
// and save.
#pragma once

#include <optional>
#include <string>

namespace tavrel::customers {

class CustomerForm;

// What a presumed reading starts from.
struct PresumedReadingCall {
  std::string text;  // the CalcPres call
  int latest_row = 0;  // the readings grid's row of the latest reading
};

// The call for the reading selected on the readings grid (SelectedRow);
// nothing when the grid is hidden, holds fewer than two readings, the
// selection is not one of its rows, or a value that goes into the call is
// no number or no date.
std::optional<PresumedReadingCall> presumed_reading_call(CustomerForm& form);

// Runs the call and opens the readings grid's editors on a new row holding
// the proposal.
void propose_presumed_reading(CustomerForm& form);

}  // namespace tavrel::customers
