// The request lists' own handlers (see request_list_form.h).
#include "app/forms/request_list_form.h"

#include "platform/forms/application.h"

namespace tavrel::master_data {

namespace {

inline constexpr const char* kRicercaTooltip = "Avvia ricerca nel database";

}  // namespace

RequestListForm::RequestListForm(brenvox::forms::Application& app, const MasterForm& table_row,
                                 records::ModuleState& state, MainWindowBars& bars, bool writes_requests)
    : MasterDataForm(app, table_row, state, bars), writes_requests_(writes_requests) {}

// The template's load is not called, so the buttons not named in apply_list_states stay as they
// were.
void RequestListForm::on_load() { apply_list_states(); }

void RequestListForm::on_activate() {
  apply_list_states();
  // Goes past MasterDataForm to DataForm, so the template's toolbar switch does not follow the
  // list's own states.
  records::DataForm::on_activate();
}

// Only ever turns buttons on. With writes_requests_ false, New and Salva are left alone, not
// disabled, so their state is whatever the toolbar had before.
void RequestListForm::apply_list_states() {
  using namespace toolbar_item;
  if (writes_requests_) {
    bars().set_button_enabled(kNew, true);
    bars().set_button_enabled(kSalva, true);
  }
  bars().set_button_enabled(kRicerca, true);
  bars().set_button_tooltip(kRicerca, kRicercaTooltip);
}

// The form table holds a plain function pointer with no room for an extra argument, so the flag is
// fixed by having two makers, this one passing false and the next true.
std::shared_ptr<records::DataForm> make_search_only_request_list(brenvox::forms::Application& app,
                                                                 const MasterForm& table_row,
                                                                 records::ModuleState& state, MainWindowBars& bars) {
  return app.create<RequestListForm>(table_row, state, bars, false);
}

std::shared_ptr<records::DataForm> make_writable_request_list(brenvox::forms::Application& app,
                                                              const MasterForm& table_row,
                                                              records::ModuleState& state, MainWindowBars& bars) {
  return app.create<RequestListForm>(table_row, state, bars, true);
}

}  // namespace tavrel::master_data
