// Value rules of the record-form engine (see field_values.h).
#include "app/records/field_values.h"

#include <string>
#include <utility>

#include "controls/common/dal_literals.h"

namespace tavrel::records {

using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;

FormValue field_value(const FormValue& value) {
  switch (value.kind()) {
    case ValueKind::Integer:
    case ValueKind::Long:
      return FormValue::real(double(value.as_long()));
    case ValueKind::Double:
      return FormValue::real(value.as_double());
    case ValueKind::Text: {
      // A CHAR column comes back padded to its width; the field holds the
      // text as it was typed, so that the clerk can type at its end.
      std::string text = value.as_text();
      text.erase(text.find_last_not_of(' ') + 1);
      return FormValue::text(std::move(text));
    }
    default:
      return value;
  }
}

bool unfilled(const FormValue& value) { return !value.is_null() && brenvox::controls::is_blank_value(value); }

bool blank_mandatory(const brenvox::fendrix::InputField& field) {
  return field.obbligatorio() && brenvox::controls::is_blank_value(field.valore());
}

std::string dal_date(const FormValue& date) {
  const auto d = date.as_date_parts();
  return brenvox::controls::date_to_dal(d.day, d.month, d.year);
}

std::string dal_date(const brenvox::fendrix::InputField& field) {
  if (field.valore().kind() == ValueKind::Date) return dal_date(field.valore());
  return brenvox::controls::is_blank_value(field.valore()) ? std::string() : field.input();
}

}  // namespace tavrel::records
