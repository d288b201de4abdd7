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

// The numeric value of a field's text, 0 when it holds none.
double number_of(const brenvox::fendrix::InputField& field) {
  return brenvox::controls::leading_number(field.text());
}

// Rounds to the nearest whole number and reads a value that holds no number as 0. The result is
// narrowed to 16 bits, enough for a period such as 1234 or a year such as 2026.
std::int16_t whole(const FormValue& value) {
  return std::int16_t(std::lround(brenvox::controls::to_number(value).value_or(0)));
}

}  // namespace

// The job is fixed here: key_ copies RequestCode and ServerMode (-1 meaning queued) out of the
// shared state, so both must be set before the mask is made. job_ is looked up from key_, which
// works because the class declares key_ first and members are initialised in that order.
MaskSel::MaskSel(forms::Application& app, records::ModuleState& state, customers::CustomerServices& services)
    : DataForm(app, shipped_form("MaskSel"), state),
      services_(services),
      key_{state.RequestCode, state.ServerMode == -1},
      job_(request_job(key_)),
      list1_(&get<forms::ListBox>("List1")),
      list2_(&get<forms::ListBox>("List2")),
      check1_(&get<forms::CheckBox>("Check1")) {
  tavrel::master_data::show_tooltips_on_help_line(Fendrix1(), services_.bars);
  for (InputField* field : Fendrix1()) {
    field->on_lost_focus = [this] {
      if (job_.on_chosen_bill) keep_chosen_bill();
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
  // List2 is single-choice for every job, List1 only where the job's row asks for it.
  list2_->on_item_check = [this](int item) { tick_alone(*list2_, item); };
  list1_->on_item_check = [this](int item) {
    if (job_.single_list1_tick) tick_alone(*list1_, item);
  };
}

forms::Label& MaskSel::Codice(int index) const { return get<forms::Label>("Codice", index); }

forms::Control& MaskSel::control(const MaskControl& which) const {
  return get<forms::Control>(which.name, which.index);
}

// The face is laid out before OpenForm runs, and the reference date goes in after it. A job
// without such a date leaves the slot alone here; on_activate then writes all three entries.
void MaskSel::on_load() {
  state().CallerForm = this;
  state().Corvinde1->Tipo = brenvox::corvinde::tipo::kInteractive;
  lay_out();
  records::OpenForm(*this, false, "");
  if (job_.reference_date_field > 0) state().ValidityFields[2] = std::int16_t(job_.reference_date_field);
}

void MaskSel::lay_out() {
  if (job_.layout == nullptr) {
    // A job no caller opens keeps the design, without tab stops.
    for (int i = 19; i <= 24; ++i) Codice(i).set_visible(false);
    for (InputField* field : Fendrix1()) field->set_tab_stop(false);
    check1_->set_visible(false);
    // Returns before the chosen bill is read, so a row with no layout leaves the caption and
    // fields untouched.
    return;
  }
  apply_layout(*this, job_.layout(), state().UserEmail);
  if (job_.on_chosen_bill) read_chosen_bill(*this);
}

void MaskSel::on_activate() {
  // The mask is the active data form without being set up again, so the
  // engine's lookups keep the reference date its load chose.
  state().ActiveDataForm = this;
  state().ValidityFields = {0, 0, std::int16_t(job_.reference_date_field)};
  ready_run_button(services_.bars, job_.button, state().UserEmail);
  if (!job_.opening_caption.empty()) set_caption(std::string(job_.opening_caption));
  // The opening text stands in an empty note only: a note typed since
  // survives a visit to another window.
  if (!job_.opening_note.empty() && Fendrix1(kNote).input().empty())
    Fendrix1(kNote).set_input(std::string(job_.opening_note));
  if (job_.focus != kNoField) Fendrix1(job_.focus).set_focus();
  // Comes after the job's own focus and ends by focusing the letters field, so for a job on a
  // chosen bill the cursor lands there whatever job_.focus says.
  if (job_.on_chosen_bill) write_back_chosen_bill();
  // An empty List2 stands where the design leaves it, outside the smaller
  // windows of some jobs: shown, it would only give the window scroll bars.
  if (job_.shows_list2 && list2_->list_count() > 0) list2_->set_visible(true);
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
  // The pairs hold copies of anno and periodo. Moving the focus can run keep_chosen_bill through a
  // field's on_lost_focus while the period field is still unwritten and so overwrite periodo; the
  // loop still writes the bill's own number, and a later pass through the handler reads it back.
  for (const auto& [index, number] : {std::pair{kYear, anno}, std::pair{kPeriod, periodo}}) {
    InputField& field = Fendrix1(index);
    field.set_valore(FormValue::real(number));
    field.set_input(std::to_string(number));
    field.set_focus();
  }
  letters.set_focus();
}

// The counterpart of write_back_chosen_bill, run when a field loses the focus. It takes the
// letters from the typed text but year and period from the field values, so an empty one is kept
// as 0.
void MaskSel::keep_chosen_bill() {
  Alfa = Fendrix1(kLetters).input();
  anno = whole(Fendrix1(kYear).valore());
  periodo = whole(Fendrix1(kPeriod).valore());
}

// Leaves the item itself alone: ticking entry 1 of three clears 0 and 2, while unticking it leaves
// the list with no tick.
void MaskSel::tick_alone(forms::ListBox& list, int item) {
  for (int other = 0; other < list.list_count(); ++other) {
    if (other != item) list.set_checked(other, false);
  }
}

void MaskSel::settle_lists() {
  // This settles the current entry, not the ticks. An empty list keeps its negative index, which
  // entries() passes on as it is.
  for (forms::ListBox* list : {list2_, list1_}) {
    if (list->list_count() > 0 && list->list_index() < 0) list->set_list_index(0);
  }
}

// Sets flags that mandatory_fields_filled reads right afterwards. With 100 in field 6, fields 0,
// 1, 8 and 9 become mandatory; a field whose text holds no number counts as 0 and triggers
// nothing.
void MaskSel::apply_combined_rules() {
  auto make_mandatory = [this](std::initializer_list<int> fields) {
    for (int index : fields) Fendrix1(index).set_obbligatorio(true);
  };
  if (number_of(Fendrix1(6)) != 0) make_mandatory({0, 1, 8, 9});
  if (number_of(Fendrix1(20)) != 0) make_mandatory({0, 1, 27, 7});
  // Either field is enough: 31 in field 3 with field 28 empty sums to 31 and makes field 10
  // mandatory.
  if (number_of(Fendrix1(28)) + number_of(Fendrix1(3)) > 0) make_mandatory({10});
}

// Stops at the first blank mandatory field, so the operator gets one message at a time and the
// focus on the field it names.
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

// The order matters: the combined rules must set their flags before the mandatory check, and the
// lists get a current entry before the run reads them. A failed check returns with nothing queued
// or run.
void MaskSel::SubPrint() {
  if (job_.key == job::kCombinedLoading) apply_combined_rules();
  if (!mandatory_fields_filled()) return;
  settle_lists();
  if (key_.queued) {
    queue_request(*this);
  } else {
    run_immediate_job(*this);
  }
}

// A snapshot by value, so the call builders work without the form. Ticks are stored by position,
// one per list entry; an empty list gives an empty vector.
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
  // std::tm counts months from 0 and years from 1900, so 16 December 2026 arrives as 11 and 126
  // and is passed on as 12 and 2026.
  const std::tm now = app().clock().local_now();
  return {key_.code, state().OperatorCode, state().Corvinde1->User, state().UserEmail,
          brenvox::controls::date_to_dal(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900)};
}

std::shared_ptr<MaskSel> make_request_mask(forms::Application& app, records::ModuleState& state,
                                           customers::CustomerServices& services) {
  auto mask = app.create<MaskSel>(state, services);
  app.load(*mask);
  return mask;
}

void add_request_mask_maker(records::ModuleState& state, customers::CustomerServices& services) {
  // The maker holds services by reference, so they must outlive its registration; the module state
  // comes in anew with each call.
  state.data_form_makers[kRequestMaskName] = [&services](forms::Application& app, records::ModuleState& module) {
    return make_request_mask(app, module, services);
  };
}

const forms::ShippedForm& request_mask_definition() { return shipped_form("MaskSel"); }

}  // namespace tavrel::requests
