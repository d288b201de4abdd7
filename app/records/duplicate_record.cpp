// Record duplication (see duplicate_record.h).
#include "app/records/duplicate_record.h"

#include <string>

#include "app/records/checked_statement.h"
#include "app/records/data_form.h"
#include "app/records/meter_steps.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::records {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;
using brenvox::fendrix::InputField;

namespace {

constexpr const char* kCustomerFormCaption = "Archivio Utenti";
constexpr int kCustomerCredit = 45;

// What the meter replacement records, taken from the form as the clerk
// typed it before the new version is stored: the reload that follows may
// offer the pick list, which clears the form.
struct MeterReplacement {
  std::string position, serial, replaced_serial, last_reading, first_reading, valid_from;
};

MeterReplacement typed_replacement(DataForm& form, const std::string& replaced_serial) {
  MeterReplacement typed;
  typed.position = form.Fendrix1(meter_field::kPosition).input();
  typed.serial = form.Fendrix1(meter_field::kSerial).input();
  typed.replaced_serial = replaced_serial;
  if (const InputField& last = form.Fendrix1(meter_field::kLastReading); reading_typed(last))
    typed.last_reading = last.input();
  if (const InputField& first = form.Fendrix1(meter_field::kFirstReading); reading_typed(first))
    typed.first_reading = first.input();
  typed.valid_from = dal_date(form.Fendrix1(form.state().ValidityFields[0]));
  return typed;
}

// The customer record takes the new meter's serial from the operation date
// on, and the old meter's last and the new meter's first readings are
// recorded where one was typed; each statement runs at once, the first
// refusal stops them.
void record_meter_replacement(brenvox::corvinde::QueryControl& control, const MeterReplacement& typed,
                              const FormValue& operation_date) {
  if (!run_checked(control, "Update ana__ute set utmatco='" + serial_in_literal(typed.serial) +
                                "' where utposiz == " + typed.position + " and utdatfi > '" +
                                dal_date(operation_date) + "';")) {
    return;
  }
  if (!typed.last_reading.empty() &&
      !run_checked(control, meter_reading_insert(typed.position, dal_date(operation_date), typed.last_reading,
                                                 typed.replaced_serial))) {
    return;
  }
  if (!typed.first_reading.empty() && !typed.valid_from.empty()) {
    run_checked(control, meter_reading_insert(typed.position, typed.valid_from, typed.first_reading, typed.serial));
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
  const bool replaces_meter =
      meters && !brenvox::controls::is_blank_value(form.Fendrix1(meter_field::kPosition).valore());
  const MeterReplacement typed = replaces_meter ? typed_replacement(form, replaced_serial) : MeterReplacement{};
  if (SaveRecord(form, false, false) != SaveOutcome::saved) return;
  if (replaces_meter) record_meter_replacement(*state.Corvinde1, typed, operation_date);
}

}  // namespace tavrel::records
