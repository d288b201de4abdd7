// Record duplication (see duplicate_record.h).
#include "app/records/duplicate_record.h"

#include "app/records/checked_statement.h"
#include "app/records/data_form.h"
#include "app/records/meter_steps.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"

namespace tavrel::records {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;
using brenvox::fendrix::InputField;

namespace {

constexpr const char* kCustomerFormCaption = "Archivio Utenti";
constexpr int kCustomerCredit = 45;

// The customer record takes the new meter's serial from the operation date
// on, and the old meter's last and the new meter's first readings are
// recorded where one was typed; each statement runs at once, the first
// refusal stops them.
void record_meter_replacement(DataForm& form, const FormValue& operation_date, const std::string& replaced_serial) {
  const InputField& position = form.Fendrix1(meter_field::kPosition);
  if (brenvox::controls::is_blank_value(position.valore())) return;
  auto& control = *form.state().Corvinde1;
  const std::string& serial = form.Fendrix1(meter_field::kSerial).input();
  if (!run_checked(control, "Update ana__ute set utmatco='" + serial_in_literal(serial) +
                                "' where utposiz == " + position.input() +
                                " and utdatfi > '" + dal_date(operation_date) + "';")) {
    return;
  }
  const InputField& last = form.Fendrix1(meter_field::kLastReading);
  if (reading_typed(last) &&
      !run_checked(control,
                   meter_reading_insert(position.input(), dal_date(operation_date), last.input(), replaced_serial))) {
    return;
  }
  const InputField& first = form.Fendrix1(meter_field::kFirstReading);
  // The new version's start as the reload left it.
  const std::string valid_from = dal_date(form.Fendrix1(form.state().ValidityFields[0]));
  if (reading_typed(first) && !valid_from.empty()) {
    run_checked(control, meter_reading_insert(position.input(), valid_from, first.input(), serial));
  }
}

}  // namespace

void DuplicateRecord(DataForm& form) {
  ModuleState& state = form.state();
  if (!state.ValidityPresent) return;
  state.RecordMode = 1;
  InputField& valid_from = form.Fendrix1(state.ValidityFields[0]);
  InputField& valid_to = form.Fendrix1(state.ValidityFields[1]);
  const FormValue operation_date = form.Fendrix1(state.ValidityFields[2]).valore();
  if (operation_date.kind() != ValueKind::Date) return;
  const bool meters = form.name() == form_name::kMeters;
  const std::string replaced_serial = meters ? form.Fendrix1(meter_field::kReplacedSerial).input() : "";
  const FormValue former_end = valid_to.valore();

  // Close the current version; without that the copy would overlap it.
  valid_to.set_valore(operation_date);
  if (SaveRecord(form, true, false) != SaveOutcome::saved) {
    valid_to.set_valore(former_end);
    return;
  }

  // The new version: a key the database gives, valid from the next day,
  // ending where the old one ended.
  state.RecordMode = 2;
  form.Fendrix1(state.KeyFields[0]).set_valore(FormValue::real(0));
  valid_from.set_valore(FormValue::date_serial(operation_date.as_date_serial() + 1));
  valid_to.set_valore(former_end);
  if (form.caption() == kCustomerFormCaption &&
      ask(form.app(), "Azzero il campo credito sulla scheda nuova ?", MsgButtons::yes_no) == MsgAnswer::yes) {
    form.Fendrix1(kCustomerCredit).set_valore(FormValue::real(0));
  }
  if (SaveRecord(form, false, false) != SaveOutcome::saved) return;
  if (meters) record_meter_replacement(form, operation_date, replaced_serial);
}

}  // namespace tavrel::records
