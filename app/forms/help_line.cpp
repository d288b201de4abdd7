/*
 * Ties each field's focus event to the help line, reading the tooltip at that moment, not at
 * wiring.
 */
#include "app/forms/help_line.h"

namespace tavrel::master_data {

void show_tooltips_on_help_line(const std::vector<brenvox::fendrix::InputField*>& fields, MainWindowBars& bars) {
  for (brenvox::fendrix::InputField* field : fields)
    field->on_got_focus = [&bars, field] { bars.set_help_line(field->tooltip()); };
}

}  // namespace tavrel::master_data
