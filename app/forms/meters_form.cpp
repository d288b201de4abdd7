// The meters form's toolbar and opening (see meters_form.h).
#include "app/forms/meters_form.h"

#include <array>
#include <utility>

#include "app/forms/meter_steps.h"
#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "platform/forms/application.h"

namespace tavrel::master_data {

namespace {

using namespace toolbar_item;

// Put back on deactivation and unload in both contexts, since the toolbar is shared and the next
// form would otherwise show the meters form's wording.
constexpr const char* kSalvaTooltip = "Salva il record corrente";
constexpr const char* kSaveToRegister = "Salva i dati misuratore in archivio misuratori";
// Salva's wording in activation mode, where saving also carries the serial and any typed first
// reading to the customer's position.
constexpr const char* kActivate = "Attiva misuratore, aggiorna scheda utente e lett.";
constexpr const char* kReplace = "Avvia duplicazione per sostituzione misuratore";

// One row sets one button at one moment and holds the values for both contexts side by side. A
// button without a row for a moment keeps its state: Scelta has none for deactivate, so leaving
// the form does not touch it.
struct MetersButtonState {
  FormMoment moment;
  int item;
  bool on_from_menu;
  bool on_in_activation;
  const char* tooltip_from_menu;  // nullptr leaves the tooltip as it is
  const char* tooltip_in_activation;
};

// The load prepares the activation's states but leaves Cut and Ricerca on;
// the activation that follows at once settles them. Print is hidden on
// both and stays hidden after the form has gone.
constexpr std::array kMetersStates = {
    MetersButtonState{FormMoment::load, kPrint, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::load, kNew, true, false, nullptr, nullptr},
    MetersButtonState{FormMoment::load, kSalva, true, true, kSaveToRegister, kActivate},
    MetersButtonState{FormMoment::load, kCut, true, true, nullptr, nullptr},
    MetersButtonState{FormMoment::load, kRicerca, true, true, nullptr, nullptr},
    MetersButtonState{FormMoment::load, kDuplica, true, true, kReplace, kReplace},
    MetersButtonState{FormMoment::load, kScelta, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::activate, kPrint, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::activate, kNew, true, false, nullptr, nullptr},
    MetersButtonState{FormMoment::activate, kSalva, true, true, kSaveToRegister, kActivate},
    MetersButtonState{FormMoment::activate, kCut, true, false, nullptr, nullptr},
    MetersButtonState{FormMoment::activate, kRicerca, true, false, nullptr, nullptr},
    MetersButtonState{FormMoment::activate, kDuplica, true, true, kReplace, kReplace},
    MetersButtonState{FormMoment::activate, kScelta, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::deactivate, kNew, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::deactivate, kSalva, false, false, kSalvaTooltip, kSalvaTooltip},
    MetersButtonState{FormMoment::deactivate, kCut, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::deactivate, kRicerca, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::deactivate, kDuplica, false, false, kDuplicaTooltip, kDuplicaTooltip},
    MetersButtonState{FormMoment::unload, kNew, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::unload, kSalva, false, false, kSalvaTooltip, kSalvaTooltip},
    MetersButtonState{FormMoment::unload, kCut, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::unload, kRicerca, false, false, nullptr, nullptr},
    MetersButtonState{FormMoment::unload, kDuplica, false, false, kDuplicaTooltip, kDuplicaTooltip},
    MetersButtonState{FormMoment::unload, kScelta, true, true, nullptr, nullptr},
};

// Walks the whole table and applies the rows of this moment, taking one column by context. On
// activate, for example, Cut is turned on from the menu and off in activation mode, while Salva is
// on in both with a different tooltip.
void apply_meters_states(MainWindowBars& bars, FormMoment moment, bool from_menu) {
  for (const MetersButtonState& state : kMetersStates) {
    if (state.moment != moment) continue;
    bars.set_button_enabled(state.item, from_menu ? state.on_from_menu : state.on_in_activation);
    // The declaration doubles as the null test, so a row without a tooltip changes only the
    // enabled state.
    if (const char* tooltip = from_menu ? state.tooltip_from_menu : state.tooltip_in_activation) {
      bars.set_button_tooltip(state.item, tooltip);
    }
  }
  // Hiding is separate from the enabled state the rows set. It is repeated on activation because
  // another form may have changed the shared toolbar since the load.
  if (moment == FormMoment::load || moment == FormMoment::activate) bars.set_button_visible(kPrint, false);
}

}  // namespace

// The context is fixed here in a const member, so every later handler picks the same column of the
// table.
MetersForm::MetersForm(brenvox::forms::Application& app, const MasterForm& table_row, records::ModuleState& state,
                       MainWindowBars& bars, std::string context)
    : MasterDataForm(app, table_row, state, bars), context_(std::move(context)) {}

// Passes on false when the engine refused the customer's update or the reading. A meter with a
// blank position gives true with no statement run.
bool MetersForm::after_save() { return save_fitted_meter(*this); }

// The fields are copied now, before the new version is stored, because the returned step runs
// afterwards, when the form may already have been cleared.
records::DataForm::AfterDuplicate MetersForm::on_duplicate() { return meter_replacement(*this); }

// Replaces the template's load handler without calling it, so the button states come from this
// form's table alone.
void MetersForm::on_load() { apply_meters_states(bars(), FormMoment::load, opened_from_menu()); }

void MetersForm::on_activate() {
  apply_meters_states(bars(), FormMoment::activate, opened_from_menu());
  // Names DataForm on purpose: it steps over MasterDataForm's own activation, which would switch
  // the toolbar by the template's rules after the states set above.
  records::DataForm::on_activate();
}

void MetersForm::on_deactivate() { apply_meters_states(bars(), FormMoment::deactivate, opened_from_menu()); }

// Scelta is the one button that unload turns on, undoing what load and activate switched off. As
// in activation, the call below goes straight to DataForm.
void MetersForm::on_unload(bool& cancel) {
  apply_meters_states(bars(), FormMoment::unload, opened_from_menu());
  records::DataForm::on_unload(cancel);
}

std::shared_ptr<records::DataForm> make_meters_form(brenvox::forms::Application& app, const MasterForm& table_row,
                                                    records::ModuleState& state, MainWindowBars& bars) {
  // Reads and empties the shared slot in one step, so the context serves this form only and cannot
  // pass to the next one made.
  std::string context = std::exchange(state.MeterFormContext, {});
  return app.create<MetersForm>(table_row, state, bars, std::move(context));
}

// A registered maker takes only the application and the state, so the context travels through the
// state: set just before the call, taken by make_meters_form, and empty again before OpenForm
// runs.
std::shared_ptr<records::DataForm> open_meters_form(brenvox::forms::Application& app, records::ModuleState& state,
                                                    std::string_view context) {
  const auto maker = state.data_form_makers.find(records::form_name::kMeters);
  // Tested before the context is written, so a missing maker leaves the state untouched.
  if (maker == state.data_form_makers.end()) return nullptr;
  state.MeterFormContext = context;
  std::shared_ptr<records::DataForm> form = maker->second(app, state);
  state.MeterFormContext.clear();  // a maker that does not take it leaves none behind
  records::OpenForm(*form, true, "");
  return form;
}

}  // namespace tavrel::master_data
