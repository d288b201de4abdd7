// The meters form's own steps (see meter_steps.h).
#include "app/forms/meter_steps.h"

#include <algorithm>

#include "app/database/open_validity.h"
#include "app/records/checked_statement.h"
#include "app/records/field_values.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::master_data {

namespace {

using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;
using records::dal_date;

// A reading field holds a reading only when one was typed, in digits (0
// is one); an empty field, whose value is 0 too, sends no reading row.
bool reading_typed(const InputField& field) {
  const std::string& typed = field.input();
  return !typed.empty() && std::ranges::all_of(typed, [](char c) { return c >= '0' && c <= '9'; });
}

// A typed serial as it stands inside a quoted DAL literal.
std::string serial_in_literal(const std::string& serial) {
  return brenvox::controls::text_inside_literal(serial, '\'');
}

// A reading of the meter `serial` (as typed) on the position at the date
// (eight DAL digits).
std::string meter_reading_insert(const std::string& position, const std::string& date, const std::string& reading,
                                 const std::string& serial) {
  return "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (" + position + ",'" + date + "'," + reading +
         ",'" + serial_in_literal(serial) + "');";
}

// What the replacement records, as the clerk typed it: the reload after
// the new version is stored may offer the pick list, which clears the form.
struct TypedReplacement {
  std::string position, serial, replaced_serial, last_reading, first_reading, valid_from;
};

// Each statement runs at once; the first refusal stops them.
void record_replacement(brenvox::corvinde::QueryControl& control, const TypedReplacement& typed,
                        const FormValue& operation_date) {
  if (!records::run_checked(control, "Update ana__ute set utmatco='" + serial_in_literal(typed.serial) +
                                         "' where utposiz == " + typed.position + " and utdatfi > '" +
                                         dal_date(operation_date) + "';")) {
    return;
  }
  if (!typed.last_reading.empty() &&
      !records::run_checked(control, meter_reading_insert(typed.position, dal_date(operation_date),
                                                          typed.last_reading, typed.replaced_serial))) {
    return;
  }
  if (!typed.first_reading.empty() && !typed.valid_from.empty()) {
    records::run_checked(control,
                         meter_reading_insert(typed.position, typed.valid_from, typed.first_reading, typed.serial));
  }
}

}  // namespace

bool save_fitted_meter(records::DataForm& form) {
  InputField& position = form.Fendrix1(meter_field::kPosition);
  if (brenvox::controls::is_blank_value(position.valore())) return true;
  auto& control = *form.state().Corvinde1;
  const std::string& serial = form.Fendrix1(meter_field::kSerial).input();
  // The customer keeps its own validity dates: a meter's are not the
  // contract's, and an empty meter end date would close the customer.
  if (!records::run_checked(control, "Update ana__ute set utmatco='" + serial_in_literal(serial) +
                                         "' where utposiz == " + position.input() + " and utdatfi = '" +
                                         schema::kOpenValidityEndDal + "' ;")) {
    return false;
  }
  const InputField& reading = form.Fendrix1(meter_field::kFirstReading);
  if (!reading_typed(reading)) return true;
  const std::string from = dal_date(form.Fendrix1(form.state().ValidityFields[0]));
  if (from.empty()) return true;
  return records::run_checked(control, meter_reading_insert(position.input(), from, reading.input(), serial));
}

records::DataForm::AfterDuplicate meter_replacement(records::DataForm& form) {
  if (brenvox::controls::is_blank_value(form.Fendrix1(meter_field::kPosition).valore())) return {};
  TypedReplacement typed;
  typed.position = form.Fendrix1(meter_field::kPosition).input();
  typed.serial = form.Fendrix1(meter_field::kSerial).input();
  typed.replaced_serial = form.Fendrix1(meter_field::kReplacedSerial).input();
  if (const InputField& last = form.Fendrix1(meter_field::kLastReading); reading_typed(last))
    typed.last_reading = last.input();
  if (const InputField& first = form.Fendrix1(meter_field::kFirstReading); reading_typed(first))
    typed.first_reading = first.input();
  typed.valid_from = dal_date(form.Fendrix1(form.state().ValidityFields[0]));
  return [&state = form.state(), typed](const FormValue& operation_date) {
    record_replacement(*state.Corvinde1, typed, operation_date);
  };
}

}  // namespace tavrel::master_data
