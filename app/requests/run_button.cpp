// The request mask's run button (see run_button.h).
#include "app/requests/run_button.h"

#include <initializer_list>

namespace tavrel::requests {

namespace {

constexpr int kRunImage = 26;
constexpr int kMailImage = 24;

// The queued lists that are sent to the operator by e-mail.
bool mailed(int code) {
  for (int list : {1, 3, 4, 5, 6, 10, 20, 21, 22, 23})
    if (list == code) return true;
  return false;
}

std::string immediate_tooltip(int code) {
  switch (code) {
    case 7: return "Avvia l'elaborazione della fattura";
    case 8: return "Avvia l'elaborazione della nota/perdita credito ";
    case 17: case 18: return "Invia richiesta elaborazione al server";
    default: return "Avvia elaborazione server";
  }
}

}  // namespace

void ready_run_button(forms::MainWindowBars& bars, int request_code, bool queued, const std::string& mail) {
  if (!queued) return forms::show_print_key(bars, kRunImage, immediate_tooltip(request_code));
  if (mailed(request_code)) return forms::show_print_key(bars, kMailImage, "Invia a: " + mail);
  // The bulk jobs on the server; the readings list and the reading
  // terminals' file, laid out by one step, start the same way.
  const bool bulk = request_code >= 11 && request_code <= 16;
  forms::show_print_key(bars, kRunImage, bulk ? "Invia richiesta elaborazione al server" : "Avvia elaborazione server");
}

void leave_toolbar(forms::MainWindowBars& bars) {
  for (int item = 1; item <= 30; ++item) bars.set_button_enabled(item, false);
  bars.set_button_enabled(33, false);
  bars.set_button_enabled(forms::toolbar_item::kDuplica, false);
  bars.set_button_visible(forms::toolbar_item::kPrint, false);
}

}  // namespace tavrel::requests
