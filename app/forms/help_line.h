// The status bar's help line follows the focus: each field shows its
// tooltip there when it gets the focus.
#pragma once

#include <vector>

#include "app/forms/main_window_bars.h"
#include "controls/inputfield/input_field.h"

namespace tavrel::master_data {

void show_tooltips_on_help_line(const std::vector<brenvox::fendrix::InputField*>& fields, MainWindowBars& bars);

}  // namespace tavrel::master_data
