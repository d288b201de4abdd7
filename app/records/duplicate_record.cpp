// Record duplication (see duplicate_record.h).
#include "app/records/duplicate_record.h"

#include "app/records/data_form.h"
#include "app/records/save_record.h"

namespace tavrel::records {

using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;
using brenvox::fendrix::InputField;

void DuplicateRecord(DataForm& form) {
  ModuleState& state = form.state();
  if (!state.ValidityPresent) return;
  state.RecordMode = 1;
  InputField& valid_from = form.Fendrix1(state.ValidityFields[0]);
  InputField& valid_to = form.Fendrix1(state.ValidityFields[1]);
  const FormValue operation_date = form.Fendrix1(state.ValidityFields[2]).valore();
  if (operation_date.kind() != ValueKind::Date) return;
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
  const DataForm::AfterDuplicate after_stored = form.on_duplicate();
  if (SaveRecord(form, false, false) != SaveOutcome::saved) return;
  if (after_stored) after_stored(operation_date);
}

}  // namespace tavrel::records
