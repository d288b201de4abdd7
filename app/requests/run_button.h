// The main window's run button (toolbar key "Print") as the request mask
// readies it for its job, and the toolbar the mask leaves behind.
#pragma once

#include <string>

#include "app/forms/main_window_bars.h"
#include "app/requests/request_jobs.h"

namespace tavrel::requests {

// Visible and enabled, with the job's picture and tooltip; the lists sent
// by mail name where their result goes.
void ready_run_button(master_data::MainWindowBars& bars, RunButton button, const std::string& mail);

// Buttons 1 to 30, 33 and 36 off and the run button hidden; the change of
// work area (31) stays as it is.
void leave_toolbar(master_data::MainWindowBars& bars);

}  // namespace tavrel::requests
