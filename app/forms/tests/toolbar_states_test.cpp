// The toolbar through a form's life: the template's states at each moment,
// the two variants of Duplica, and the toolbar following the form that was
// activated last.
#include <gtest/gtest.h>

#include "app/forms/testing/recording_bars.h"
#include "app/forms/toolbar_states.h"

namespace tavrel::master_data::toolbar_states_test {
namespace {

using namespace toolbar_item;
using testing::RecordingBars;

// Checks what apply_toolbar_states writes to a RecordingBars, which keeps the enabled flag and
// tooltip of each button for the tests to read back. The first test runs a table of variant,
// moment and starting state of Duplica and hands the outcome to expect_states; the second follows
// the tooltip. Expected is filled by position in the table's rows, so its fields must keep the
// order new, save, cut, search, duplicate, choice.
struct Expected {
  bool nuovo, salva, cut, ricerca, duplica, scelta;
};

void expect_states(const RecordingBars& bars, const Expected& e, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(bars.buttons.at(kNew).enabled, e.nuovo);
  EXPECT_EQ(bars.buttons.at(kSalva).enabled, e.salva);
  EXPECT_EQ(bars.buttons.at(kCut).enabled, e.cut);
  EXPECT_EQ(bars.buttons.at(kRicerca).enabled, e.ricerca);
  EXPECT_EQ(bars.buttons.at(kDuplica).enabled, e.duplica);
  EXPECT_EQ(bars.buttons.at(kScelta).enabled, e.scelta);
}

TEST(ToolbarStates, EachMomentOfEachVariant) {
  struct Case {
    DuplicaVariant variant;
    FormMoment moment;
    bool duplica_before;
    Expected after;
  };
  // Cases 3 and 4 differ only in duplica_before, and the result follows it, because
  // kept_on_activate writes nothing to Duplica on activation. Case 0 shows the same for
  // template_states on load.
  const Case cases[] = {
      {DuplicaVariant::template_states, FormMoment::load, true, {true, true, true, true, true, false}},
      {DuplicaVariant::off_on_load, FormMoment::load, true, {true, true, true, true, false, false}},
      {DuplicaVariant::template_states, FormMoment::activate, true, {true, true, true, true, false, false}},
      {DuplicaVariant::kept_on_activate, FormMoment::activate, true, {true, true, true, true, true, false}},
      {DuplicaVariant::kept_on_activate, FormMoment::activate, false, {true, true, true, true, false, false}},
      {DuplicaVariant::off_on_load, FormMoment::activate, true, {true, true, true, true, false, false}},
      {DuplicaVariant::kept_on_activate, FormMoment::deactivate, true, {false, false, false, false, false, false}},
      {DuplicaVariant::template_states, FormMoment::unload, true, {false, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    RecordingBars bars;
    // Deactivation writes nothing to Scelta, so its row expects this false back, while the unload
    // row proves a real change to true.
    bars.set_button_enabled(kScelta, false);
    bars.set_button_enabled(kDuplica, c.duplica_before);
    apply_toolbar_states(bars, c.moment, c.variant);
    // The index comes from the element's address, so c has to stay a reference into cases; a copy
    // would lie outside the array.
    expect_states(bars, c.after, ("case " + std::to_string(&c - cases)).c_str());
  }
}

TEST(ToolbarStates, DeactivationAndUnloadPutBackDuplicasTooltip) {
  RecordingBars bars;
  bars.set_button_tooltip(kDuplica, "Avvia duplicazione per sostituzione misuratore");
  apply_toolbar_states(bars, FormMoment::activate, DuplicaVariant::template_states);
  EXPECT_EQ(bars.buttons[kDuplica].tooltip, "Avvia duplicazione per sostituzione misuratore");
  for (FormMoment moment : {FormMoment::deactivate, FormMoment::unload}) {
    // Set anew on each pass, so that each of the two moments has to restore the tooltip by itself.
    bars.set_button_tooltip(kDuplica, "other");
    apply_toolbar_states(bars, moment, DuplicaVariant::template_states);
    EXPECT_EQ(bars.buttons[kDuplica].tooltip, "Duplica il record corrente");
  }
  // Deactivation leaves the change of work area as it is.
  bars.set_button_enabled(kScelta, false);
  apply_toolbar_states(bars, FormMoment::deactivate, DuplicaVariant::template_states);
  EXPECT_FALSE(bars.buttons[kScelta].enabled);
}

}  // namespace
}  // namespace tavrel::master_data::toolbar_states_test
