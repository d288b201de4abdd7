// The meter form's statements (see meter_steps.h).
#include "app/records/meter_steps.h"

#include <algorithm>

#include "controls/common/dal_literals.h"

namespace tavrel::records {

bool reading_typed(const brenvox::fendrix::InputField& field) {
  // The test for empty comes first because all_of is true for an empty text. "0" and "0042" pass;
  // "-5", "12.5" and " 7" do not.
  const std::string& typed = field.input();
  return !typed.empty() && std::ranges::all_of(typed, [](char c) { return c >= '0' && c <= '9'; });
}

std::string serial_in_literal(const std::string& serial) {
  return brenvox::controls::text_inside_literal(serial, '\'');
}

std::string dal_date(const brenvox::controls::FormValue& date) {
  const auto d = date.as_date_parts();
  return brenvox::controls::date_to_dal(d.day, d.month, d.year);
}

std::string dal_date(const brenvox::fendrix::InputField& field) {
  if (field.valore().kind() == brenvox::controls::ValueKind::Date) return dal_date(field.valore());
  return brenvox::controls::is_blank_value(field.valore()) ? std::string() : field.input();
}

std::string meter_reading_insert(const std::string& position, const std::string& dal_date,
                                 const std::string& reading, const std::string& serial) {
  // Position and reading stand unquoted, so both must already be numbers as text; reading_typed is
  // the test for the reading. The serial is made fit for its quotes here, so pass it as typed.
  // Position 12, reading 0 and serial A7 give (12,'<date>',0,'A7').
  return "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (" + position + ",'" + dal_date + "'," +
         reading + ",'" + serial_in_literal(serial) + "');";
}

}  // namespace tavrel::records
