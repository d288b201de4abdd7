// Value rules of the record-form engine (see field_values.h).
#include "app/records/field_values.h"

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
    default:
      return value;
  }
}

bool unfilled(const FormValue& value) { return !value.is_null() && brenvox::controls::is_blank_value(value); }

bool blank_mandatory(const brenvox::fendrix::InputField& field) {
  return field.obbligatorio() && brenvox::controls::is_blank_value(field.valore());
}

}  // namespace tavrel::records
