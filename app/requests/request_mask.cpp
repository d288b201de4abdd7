// The request mask (see request_mask.h).
#include "app/requests/request_mask.h"

#include <cmath>
#include <ctime>

#include "app/customers/customer_indexes.h"
#include "app/forms/help_line.h"
#include "app/records/code_lookups.h"
#include "app/records/field_values.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/requests/chosen_bill.h"
#include "app/requests/immediate_run.h"
#include "app/requests/mask_fields.h"
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_request.h"
#include "app/requests/run_button.h"
#include "app/requests/shipped_forms.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::requests {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;

namespace {

using namespace mask_field;

// What the activation writes for a queued job: the caption (empty keeps
// the current one), the note's opening text and the field to focus.
struct QueuedOpening {
  int request_code;
  const char* caption;
  const char* note;
  int focus;
};
constexpr QueuedOpening kQueuedOpenings[] = {
    {2, "", "Tabulato anagrafica utenti:", 2},
    {9, "Richiesta al server del tabulato letture", "Tabulato letture:", 20},
    {31, "Richiesta al server del file per terminalini lettura", "File per terminalino lettura:", 20},
    {23, "", "Tabulato credito/debito clienti", 2},
};
// The queued lists whose List2 the activation shows.
constexpr int kQueuedListCodes[] = {1, 3, 4, 5, 6, 10, 20, 21, 22};

// The field the activation focuses on, -1 for none.
int activation_focus(int code, bool queued) {
  switch (code) {
    case 13: case 15: case 16: case 17: case 18: case 30: return kPeriod;
    case 3: return queued ? kPeriod : 12;
    default: return -1;
  }
}

// The numeric value of a field's text, 0 when it holds none.
double number_of(const brenvox::fendrix::InputField& field) {
  return brenvox::controls::leading_number(field.text());
}

std::int16_t whole(const FormValue& value) {
  return std::int16_t(std::lround(brenvox::controls::to_number(value).value_or(0)));
}

}  // namespace

MaskSel::MaskSel(forms::Application& app, records::ModuleState& state, customers::CustomerServices& services)
    : DataForm(app, shipped_form("MaskSel"), state),
      services_(services),
      request_code_(state.RequestCode),
      queued_(state.ServerMode == -1),
      list1_(&get<forms::ListBox>("List1")),
      list2_(&get<forms::ListBox>("List2")),
      check1_(&get<forms::CheckBox>("Check1")) {
  tavrel::forms::show_tooltips_on_help_line(Fendrix1(), services_.bars);
  for (InputField* field : Fendrix1()) {
    field->on_lost_focus = [this] {
      if (request_code_ == 8 && !queued_) keep_chosen_bill();
    };
  }
  // A new municipality brings its own ISTAT code: the lookup copies only
  // into an empty field, so the old code goes first.
  InputField& municipality = Fendrix1(kMunicipality);
  municipality.on_richiesta_dati = [this, &municipality](const std::string&, const std::string&) {
    Fendrix1(kIstatCode).set_valore(FormValue());
    Fendrix1(kIstatCode).set_input("");
    records::DecodeField(municipality, *this);
  };
  list2_->on_item_check = [this](int item) { tick_alone(*list2_, item); };
  list1_->on_item_check = [this](int item) {
    if (request_code_ == 17) tick_alone(*list1_, item);
  };
}

forms::Label& MaskSel::Codice(int index) const { return get<forms::Label>("Codice", index); }

forms::Control& MaskSel::control(const MaskControl& which) const {
  return get<forms::Control>(which.name, which.index);
}

void MaskSel::on_load() {
  state().CallerForm = this;
  state().Corvinde1->Tipo = brenvox::corvinde::tipo::kInteractive;
  lay_out();
  records::OpenForm(*this, false, "");
  if (request_code_ == 17 && !queued_) state().ValidityFields[2] = 10;
}

void MaskSel::lay_out() {
  const MaskLayout* layout = mask_layout(request_code_, queued_);
  if (layout == nullptr) {
    // A job no caller opens keeps the design, without tab stops.
    for (int i = 19; i <= 24; ++i) Codice(i).set_visible(false);
    for (InputField* field : Fendrix1()) field->set_tab_stop(false);
    check1_->set_visible(false);
    return;
  }
  apply_layout(*this, *layout, state().UserEmail);
  if (request_code_ == 8 && !queued_) read_chosen_bill(*this);
}

void MaskSel::on_activate() {
  // The mask is the active data form without being set up again, so the
  // engine's lookups keep the reference date its load chose.
  state().ActiveDataForm = this;
  state().ValidityFields = {0, 0, std::int16_t(request_code_ == 17 && !queued_ ? 10 : 0)};
  ready_run_button(services_.bars, request_code_, queued_, state().UserEmail);
  if (const int focus = activation_focus(request_code_, queued_); focus >= 0) Fendrix1(focus).set_focus();
  if (request_code_ == 8 && !queued_) write_back_chosen_bill();
  if (!queued_) return;
  for (const QueuedOpening& opening : kQueuedOpenings) {
    if (opening.request_code != request_code_) continue;
    if (*opening.caption) set_caption(opening.caption);
    // The opening text stands in an empty note only: a note typed since
    // survives a visit to another window.
    if (Fendrix1(kNote).input().empty()) Fendrix1(kNote).set_input(opening.note);
    Fendrix1(opening.focus).set_focus();
  }
  // An empty List2 stands where the design leaves it, outside the smaller
  // windows of some jobs: shown, it would only give the window scroll bars.
  for (int code : kQueuedListCodes) {
    if (code == request_code_ && list2_->list_count() > 0) list2_->set_visible(true);
  }
}

void MaskSel::on_deactivate() { leave_toolbar(services_.bars); }

void MaskSel::on_unload(bool& cancel) {
  DataForm::on_unload(cancel);
  state().CallerForm = nullptr;
  leave_toolbar(services_.bars);
}

void MaskSel::write_back_chosen_bill() {
  InputField& letters = Fendrix1(kLetters);
  letters.set_valore(FormValue::text(Alfa));
  letters.set_input(Alfa);
  for (const auto& [index, number] : {std::pair{kYear, anno}, std::pair{kPeriod, periodo}}) {
    InputField& field = Fendrix1(index);
    field.set_valore(FormValue::real(number));
    field.set_input(std::to_string(number));
    field.set_focus();
  }
  letters.set_focus();
}

void MaskSel::keep_chosen_bill() {
  Alfa = Fendrix1(kLetters).input();
  anno = whole(Fendrix1(kYear).valore());
  periodo = whole(Fendrix1(kPeriod).valore());
}

void MaskSel::tick_alone(forms::ListBox& list, int item) {
  for (int other = 0; other < list.list_count(); ++other) {
    if (other != item) list.set_checked(other, false);
  }
}

void MaskSel::settle_lists() {
  for (forms::ListBox* list : {list2_, list1_}) {
    if (list->list_count() > 0 && list->list_index() < 0) list->set_list_index(0);
  }
}

void MaskSel::apply_combined_rules() {
  auto make_mandatory = [this](std::initializer_list<int> fields) {
    for (int index : fields) Fendrix1(index).set_obbligatorio(true);
  };
  if (number_of(Fendrix1(6)) != 0) make_mandatory({0, 1, 8, 9});
  if (number_of(Fendrix1(20)) != 0) make_mandatory({0, 1, 27, 7});
  if (number_of(Fendrix1(28)) + number_of(Fendrix1(3)) > 0) make_mandatory({10});
}

bool MaskSel::mandatory_fields_filled() {
  for (InputField* field : Fendrix1()) {
    if (records::blank_mandatory(*field)) {
      records::tell_missing(app(), *field);
      field->set_focus();
      return false;
    }
  }
  return true;
}

void MaskSel::SubPrint() {
  if (request_code_ == 18 && !queued_) apply_combined_rules();
  if (!mandatory_fields_filled()) return;
  settle_lists();
  if (queued_) {
    queue_request(*this);
  } else {
    run_immediate_job(*this);
  }
}

MaskEntries MaskSel::entries() const {
  MaskEntries entries;
  for (int i = 0; i < kFieldCount; ++i) {
    const InputField& field = Fendrix1(i);
    entries.fields[std::size_t(i)] = {field.input(), field.text(), field.valore(), field.ricerca(), field.valdecod()};
  }
  entries.list1_index = list1_->list_index();
  entries.list2_index = list2_->list_index();
  for (int item = 0; item < list1_->list_count(); ++item) entries.list1_ticked.push_back(list1_->checked(item));
  for (int item = 0; item < list2_->list_count(); ++item) entries.list2_ticked.push_back(list2_->checked(item));
  entries.check1 = check1_->value();
  return entries;
}

RunContext MaskSel::run_context() const {
  const std::tm now = app().clock().local_now();
  return {request_code_, state().OperatorCode, state().Corvinde1->User, state().UserEmail,
          brenvox::controls::date_to_dal(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900)};
}

std::shared_ptr<MaskSel> make_request_mask(forms::Application& app, records::ModuleState& state,
                                           customers::CustomerServices& services) {
  auto mask = app.create<MaskSel>(state, services);
  app.load(*mask);
  return mask;
}

void add_request_mask_maker(records::ModuleState& state, customers::CustomerServices& services) {
  state.data_form_makers[kRequestMaskName] = [&services](forms::Application& app, records::ModuleState& module) {
    return make_request_mask(app, module, services);
  };
}

const forms::ShippedForm& request_mask_definition() { return shipped_form("MaskSel"); }

}  // namespace tavrel::requests
