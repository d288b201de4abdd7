// The presumed reading (see presumed_reading.h).
#include "app/customers/presumed_reading.h"

#include <cmath>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/number_input.h"
#include "app/records/detail_rows.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::FormValue;


// A reading date cell as a date, compared by its day serial.
std::optional<FormValue> cell_date(const brenvox::forms::Grid& readings, int row) {
  return brenvox::controls::date_from_display_text(readings.cell(row, readings_column::kDate));
}

// The date editor shows the date in its Input as DAL wants it (DDMMYYYY).
std::string date_input(CustomerForm& form, const FormValue& date) {
  brenvox::fendrix::InputField& editor = form.Fendrix2(reading_editor::kDate);
  editor.set_valore(date);
  return brenvox::controls::text_inside_literal(editor.input(), '\'');
}

}  // namespace

std::optional<PresumedReadingCall> presumed_reading_call(CustomerForm& form) {
  const brenvox::forms::Grid& readings = form.Grid1(kReadingsGrid);
  const int selected = form.state().SelectedRow;
  if (!readings.visible() || readings.rows() <= 2 || selected <= 0 || selected >= readings.rows()) return {};

  const auto code = brenvox::controls::dal_number_literal(form.Fendrix1(customer_field::kCode).input());
  const std::optional<FormValue> selected_date = cell_date(readings, selected);
  if (!code || !selected_date) return {};
  const std::string reference =
      brenvox::controls::text_inside_literal(form.Fendrix1(customer_field::kSearchDate).input(), '\'');

  // The first row holding the latest date; row 1 when none is later than
  // the selected reading.
  int latest = 1;
  double latest_day = selected_date->as_date_serial();
  for (int row = 1; row < readings.rows(); ++row) {
    const std::optional<FormValue> date = cell_date(readings, row);
    if (date && date->as_date_serial() > latest_day) {
      latest = row;
      latest_day = date->as_date_serial();
    }
  }
  const std::optional<FormValue> latest_date = cell_date(readings, latest);
  if (!latest_date) return {};

  PresumedReadingCall call;
  call.latest_row = latest;
  call.text = "$cursor=CalcPres(" + *code + ",'" + reference + "','" + reference + "','";
  call.text += date_input(form, *selected_date) + "','";
  const std::string latest_input = date_input(form, *latest_date);
  call.text += latest_input + "'," +
               brenvox::controls::shown_number_to_dal(readings.cell(latest, readings_column::kReading)) + ",'" +
               latest_input + "');";
  return call;
}

void propose_presumed_reading(CustomerForm& form) {
  const std::optional<PresumedReadingCall> call = presumed_reading_call(form);
  if (!call) return;
  brenvox::corvinde::QueryControl& control = *form.state().Corvinde1;
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  control.TestoDal = call->text;
  control.Send();
  control.Exec();
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  // A failed call has shown its error; the editors open all the same, the
  // reading left for the user when the result holds none.
  const std::optional<double> proposal = brenvox::controls::to_number(control.Dati(0, 1));

  brenvox::forms::Grid& readings = form.Grid1(kReadingsGrid);
  readings.set_row(call->latest_row);
  readings.set_col(readings_column::kMeterSerial);
  form.state().SelectedRow = call->latest_row;
  form.state().ReloginFlag = true;
  records::EditGridRow(form, kReadingsGrid, true, true);

  form.Fendrix2(reading_editor::kDate).set_input(form.Fendrix1(customer_field::kSearchDate).input());
  if (proposal) {
    // A whole number of any size: a meter may count beyond 32767.
    form.Fendrix2(reading_editor::kReading).set_input(number_input(std::nearbyint(*proposal)));
  }
  form.Fendrix2(reading_editor::kSerial).set_input(readings.cell(call->latest_row, readings_column::kMeterSerial));
}

}  // namespace tavrel::customers
