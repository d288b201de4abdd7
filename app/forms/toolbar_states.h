// The main toolbar's states that a master-data form sets when it loads,
// activates, deactivates and unloads: the template's table, with the two
// code-table forms that treat Duplica their own way. Every deactivation
// turns the record commands off and the next activation turns its own on,
// so the toolbar always shows the active form's; the last form to close
// turns the change of work area back on.
#pragma once

#include "app/forms/main_window_bars.h"

namespace tavrel::master_data {

// Duplica's tooltip whenever a form leaves the toolbar.
inline constexpr const char* kDuplicaTooltip = "Duplica il record corrente";

enum class FormMoment { load, activate, deactivate, unload };

enum class DuplicaVariant {
  template_states,   // Duplica off on activation, untouched on load
  kept_on_activate,  // activation leaves Duplica as the last form left it
  off_on_load,       // load turns Duplica off as well
};

void apply_toolbar_states(MainWindowBars& bars, FormMoment moment, DuplicaVariant variant);

}  // namespace tavrel::master_data
