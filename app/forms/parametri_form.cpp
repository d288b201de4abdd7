// The general parameters form (see parametri_form.h).
#include "app/forms/parametri_form.h"

#include <array>

#include "app/records/open_form.h"
#include "app/records/search_records.h"
#include "platform/forms/application.h"

namespace tavrel::master_data {

namespace {

using namespace toolbar_item;

struct ButtonState {
  int item;
  bool enabled;
};

// On load and on every activation: the row can only be saved.
constexpr std::array kSaveOnly = {
    ButtonState{kNew, false},     ButtonState{kSalva, true},    ButtonState{kCut, false},
    ButtonState{kRicerca, false}, ButtonState{kDuplica, false}, ButtonState{kScelta, false},
};

// Sets all six buttons each time, the disabled ones too, because the toolbar may still carry what
// another form left on.
void offer_save_only(MainWindowBars& bars) {
  for (const ButtonState& state : kSaveOnly) bars.set_button_enabled(state.item, state.enabled);
}

}  // namespace

// The order matters: the form is opened first, then the key is written, and the search comes last
// because it finds the company's row by that key.
void ParametriForm::on_load() {
  offer_save_only(bars());
  records::OpenForm(*this, false, "");
  Fendrix1(kCompanyCodeField).set_valore(brenvox::controls::FormValue::real(state().CompanyRecord.AziCd));
  records::SearchRecords(*this, true, false);
}

void ParametriForm::on_activate() {
  offer_save_only(bars());
  // Calls DataForm directly, since MasterDataForm's activation would switch the toolbar again by
  // the template's rules and undo the Salva-only states.
  records::DataForm::on_activate();
}

std::shared_ptr<records::DataForm> make_parametri_form(brenvox::forms::Application& app, const MasterForm& row,
                                                       records::ModuleState& state, MainWindowBars& bars) {
  return app.create<ParametriForm>(row, state, bars);
}

}  // namespace tavrel::master_data
