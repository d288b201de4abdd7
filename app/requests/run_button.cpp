// The request mask's run button (see run_button.h).
#include "app/requests/run_button.h"

namespace tavrel::requests {

namespace {

constexpr int kRunImage = 26;
constexpr int kMailImage = 24;

}  // namespace

// The start button leaves the switch by break and shares the final call, so a value outside the
// enumerators would get that button too. The address in mail is used for the mailed button alone.
void ready_run_button(master_data::MainWindowBars& bars, RunButton button, const std::string& mail) {
  switch (button) {
    case RunButton::mailed: return master_data::show_print_key(bars, kMailImage, "Invia a: " + mail);
    case RunButton::server_request:
      return master_data::show_print_key(bars, kRunImage, "Invia richiesta elaborazione al server");
    case RunButton::invoice: return master_data::show_print_key(bars, kRunImage, "Avvia l'elaborazione della fattura");
    case RunButton::credit_note:
      return master_data::show_print_key(bars, kRunImage, "Avvia l'elaborazione della nota/perdita credito ");
    case RunButton::start: break;
  }
  master_data::show_print_key(bars, kRunImage, "Avvia elaborazione server");
}

void leave_toolbar(master_data::MainWindowBars& bars) {
  // The loop ends at 30 and 33 is switched off by itself, so 31 and 32 keep their state. The run
  // button is hidden rather than disabled.
  for (int item = 1; item <= 30; ++item) bars.set_button_enabled(item, false);
  bars.set_button_enabled(33, false);
  bars.set_button_enabled(master_data::toolbar_item::kDuplica, false);
  bars.set_button_visible(master_data::toolbar_item::kPrint, false);
}

}  // namespace tavrel::requests
