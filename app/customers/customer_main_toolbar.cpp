// The customer form's main-toolbar states (see customer_main_toolbar.h).
#include "app/customers/customer_main_toolbar.h"

#include <array>

namespace tavrel::customers {

namespace {

using master_data::FormMoment;
namespace item = master_data::toolbar_item;

// Upper end, included, of the run of buttons that set_commands switches in one loop counting from
// 1. Button 33 and Duplica are switched by separate calls after the loop.
constexpr int kLastRecordCommand = 30;
constexpr int kDetailsOfReport = 33;
// The print button's picture while no form offers printing.
constexpr int kToolbarPrintImage = 22;

// Pairs a button's number with the tooltip it carries while the form is active. The numbers skip
// 14 and 16, so a button's place in kGridButtons does not give its number.
struct GridButton {
  int item;
  const char* tooltip;
};

// The buttons that show and hide the seven detail grids.
constexpr std::array kGridButtons = {
    GridButton{11, "Mostra/Nascondi dettagli consumi"},
    GridButton{12, "Mostra/Nascondi dettagli documenti"},
    GridButton{13, "Mostra/Nascondi dettagli letture"},
    GridButton{15, "Mostra/Nascondi voci aggiunte in bolletta"},
    GridButton{17, "Mostra/Nascondi note"},
    GridButton{18, "Mostra/Nascondi eventi/interventi"},
    GridButton{19, "Mostra/Nascondi dettagli misuratori"},
};

// Changes only whether the buttons are enabled. Visibility, pictures and tooltips are left to the
// callers, which set them after this call.
void set_commands(master_data::MainWindowBars& bars, bool on) {
  for (int i = 1; i <= kLastRecordCommand; ++i) bars.set_button_enabled(i, on);
  bars.set_button_enabled(kDetailsOfReport, on);
  bars.set_button_enabled(item::kDuplica, on);
}

}  // namespace

void enable_customer_commands(master_data::MainWindowBars& bars) {
  set_commands(bars, true);
  bars.set_button_visible(item::kPrint, false);
}

// Load and activate share one branch, deactivate and unload the other, so repeating a moment gives
// the same toolbar again.
void apply_customer_toolbar(master_data::MainWindowBars& bars, FormMoment moment) {
  const bool active = moment == FormMoment::load || moment == FormMoment::activate;
  if (active) {
    enable_customer_commands(bars);
  } else {
    set_commands(bars, false);
    bars.set_button_image(item::kPrint, kToolbarPrintImage);
    bars.set_button_tooltip(item::kPrint, "");
  }
  // Kept after both branches so that this setting of Scelta is the last one: off at load, activate
  // and deactivate, on at unload.
  bars.set_button_enabled(item::kScelta, moment == FormMoment::unload);
  for (const GridButton& button : kGridButtons) bars.set_button_tooltip(button.item, active ? button.tooltip : "");
}

}  // namespace tavrel::customers
