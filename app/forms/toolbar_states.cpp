// The template's toolbar table (see toolbar_states.h).
#include "app/forms/toolbar_states.h"

#include <array>

namespace tavrel::master_data {

namespace {

// Applies a fixed table of button states to the main window's bars, then settles Duplica by
// variant. Each row ties one moment to one button, and a button without a row for a moment keeps
// its state, as Scelta does on deactivation. Nothing is remembered between calls, so what a button
// keeps is whatever the bars already hold.
struct ButtonState {
  FormMoment moment;
  int item;
  bool enabled;
  const char* tooltip;  // nullptr leaves the tooltip as it is
};

using namespace toolbar_item;

// Duplica on load and activation depends on the variant and is set below.
constexpr std::array kStates = {
    ButtonState{FormMoment::load, kNew, true, nullptr},
    ButtonState{FormMoment::load, kSalva, true, nullptr},
    ButtonState{FormMoment::load, kCut, true, nullptr},
    ButtonState{FormMoment::load, kRicerca, true, nullptr},
    ButtonState{FormMoment::load, kScelta, false, nullptr},
    ButtonState{FormMoment::activate, kNew, true, nullptr},
    ButtonState{FormMoment::activate, kSalva, true, nullptr},
    ButtonState{FormMoment::activate, kCut, true, nullptr},
    ButtonState{FormMoment::activate, kRicerca, true, nullptr},
    ButtonState{FormMoment::activate, kScelta, false, nullptr},
    ButtonState{FormMoment::deactivate, kNew, false, nullptr},
    ButtonState{FormMoment::deactivate, kSalva, false, nullptr},
    ButtonState{FormMoment::deactivate, kCut, false, nullptr},
    ButtonState{FormMoment::deactivate, kRicerca, false, nullptr},
    ButtonState{FormMoment::deactivate, kDuplica, false, kDuplicaTooltip},
    ButtonState{FormMoment::unload, kNew, false, nullptr},
    ButtonState{FormMoment::unload, kSalva, false, nullptr},
    ButtonState{FormMoment::unload, kCut, false, nullptr},
    ButtonState{FormMoment::unload, kRicerca, false, nullptr},
    ButtonState{FormMoment::unload, kDuplica, false, kDuplicaTooltip},
    ButtonState{FormMoment::unload, kScelta, true, nullptr},
};

}  // namespace

void apply_toolbar_states(MainWindowBars& bars, FormMoment moment, DuplicaVariant variant) {
  for (const ButtonState& state : kStates) {
    if (state.moment != moment) continue;
    bars.set_button_enabled(state.item, state.enabled);
    if (state.tooltip) bars.set_button_tooltip(state.item, state.tooltip);
  }
  // On load only off_on_load turns Duplica off; on activation every variant but kept_on_activate
  // does, off_on_load included. The result is only ever used to switch the button off: no path
  // here enables Duplica, so whoever wants it on must do so after this call.
  const bool duplica_off = (moment == FormMoment::load && variant == DuplicaVariant::off_on_load) ||
                           (moment == FormMoment::activate && variant != DuplicaVariant::kept_on_activate);
  if (duplica_off) bars.set_button_enabled(kDuplica, false);
}

}  // namespace tavrel::master_data
