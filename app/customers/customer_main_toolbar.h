// What the customer form makes of the main window's toolbar when it loads,
// activates, deactivates and unloads: every record command on but Scelta,
// Print hidden and the detail-grid buttons named after the customer's
// grids; leaving, everything off and the tooltips emptied; closing, only
// Scelta (the change of work area) on again.
#pragma once

#include "app/forms/main_window_bars.h"
#include "app/forms/toolbar_states.h"

namespace tavrel::customers {

void apply_customer_toolbar(master_data::MainWindowBars& bars, master_data::FormMoment moment);

// Buttons 1 to 30, 33 and 36 on and Print hidden, as the form leaves them
// once it is active.
void enable_customer_commands(master_data::MainWindowBars& bars);

}  // namespace tavrel::customers
