// The meter replacement (see meter_replacement.h).
#include "app/customers/meter_replacement.h"

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/number_input.h"
#include "app/forms/meter_steps.h"
#include "app/forms/meters_form.h"
#include "app/records/checked_statement.h"
#include "app/records/record_messages.h"
#include "app/records/search_records.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"

namespace tavrel::customers {

namespace {

namespace meter_field = master_data::meter_field;

using brenvox::forms::Grid;

// A grid's meter id for the meters form's id field.
std::string meter_id(const Grid& meters, int row) {
  std::string text = meters.cell(row, meters_column::kMeterId);
  return number_input(brenvox::controls::parse_italian_number(text));
}

// The first row from row 1 down that matches, 0 for none.
template <class Match>
int first_row(const Grid& meters, Match match) {
  for (int row = 1; row < meters.rows(); ++row)
    if (match(row)) return row;
  return 0;
}

// Retires the old meter and removes the new one's row, to run together.
std::vector<std::string> meter_replacement_statements(const std::string& old_meter_cell,
                                                      const std::string& new_meter_cell) {
  return {
      "update mov__con set cnflag='S' where cnidpro=" + brenvox::controls::field_text_to_dal(old_meter_cell, 2) + ";",
      "delete mov__con where cnidpro=" + brenvox::controls::shown_number_to_dal(new_meter_cell) + ";"};
}

// A meters form in the customer form's context, loaded with the meter of
// `id`; nullptr when the program has no meters form.
std::shared_ptr<records::DataForm> open_meter(CustomerForm& form, const std::string& id) {
  auto meter = master_data::open_meters_form(form.app(), form.state(), records::form_name::kCustomers);
  if (!meter) return nullptr;
  meter->Fendrix1(meter_field::kMeterId).set_input(id);
  records::SearchRecords(*meter, false, false);
  return meter;
}

void activate_new_meter(CustomerForm& form) {
  const Grid& meters = form.Grid1(kMetersGrid);
  auto meter = open_meter(form, meter_id(meters, 1));
  if (!meter) {
    records::tell(form.app(), records::kWindowNotAvailable);
    return;
  }
  meter->Fendrix1(meter_field::kState).set_input(kMeterActive);
  meter->Fendrix1(meter_field::kOperationDate).set_input(form.Fendrix1(customer_field::kSearchDate).input());
  meter->Fendrix1(meter_field::kValidFrom).set_input(meter->Fendrix1(meter_field::kOperationDate).input());
  meter->Fendrix1(meter_field::kValidTo).set_input(kOpenValidityEndInput);
}

void replace_active_meter(CustomerForm& form) {
  const Grid& meters = form.Grid1(kMetersGrid);
  const int old_row = first_row(meters, [&](int row) {
    return meters.cell(row, meters_column::kState) == kMeterActive &&
           meters.cell(row, meters_column::kValidTo) == kOpenValidityEnd;
  });
  const int new_row =
      first_row(meters, [&](int row) { return meters.cell(row, meters_column::kState) == kMeterEntered; });
  // Retiring the old meter with no new one to take its place would leave the
  // customer without a meter.
  if (old_row == 0 || new_row == 0) return;
  if (!form.state().data_form_makers.contains(records::form_name::kMeters)) {
    records::tell(form.app(), records::kWindowNotAvailable);
    return;
  }
  const std::vector<std::string> statements = meter_replacement_statements(
      meters.cell(old_row, meters_column::kMeterId), meters.cell(new_row, meters_column::kMeterId));
  // A failed transaction has shown its error and changed nothing.
  if (!records::run_checked_together(*form.state().Corvinde1, statements)) return;

  auto meter = open_meter(form, meter_id(meters, old_row));
  if (!meter) return;
  meter->Fendrix1(meter_field::kSerial).set_input(meters.cell(new_row, meters_column::kSerial));
  meter->Fendrix1(meter_field::kCalibre).set_input(meters.cell(new_row, meters_column::kCalibre));
  meter->Fendrix1(meter_field::kDigits).set_input(meters.cell(new_row, meters_column::kDigits));
  std::string maker = meters.cell(new_row, meters_column::kMaker);
  meter->Fendrix1(meter_field::kMaker).set_input(number_input(brenvox::controls::parse_italian_number(maker)));
  meter->Fendrix1(meter_field::kYear)
      .set_input(number_input(brenvox::controls::field_text_to_dal(meters.cell(new_row, meters_column::kYear), 2)));
  meter->Fendrix1(meter_field::kState).set_input(kMeterActive);
  meter->Fendrix1(meter_field::kSocket).set_input(meters.cell(new_row, meters_column::kSocket));
}

}  // namespace

void replace_meter(CustomerForm& form) {
  const Grid& meters = form.Grid1(kMetersGrid);
  if (!meters.visible()) return;
  if (meters.rows() == 2 && meters.cell(1, meters_column::kState) == kMeterEntered)
    activate_new_meter(form);
  else if (meters.rows() > 2)
    replace_active_meter(form);
}

}  // namespace tavrel::customers
