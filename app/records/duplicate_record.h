// A new version of a record with a validity period: the loaded version is
// closed at the operation date the user typed, and a copy valid from the
// next day is stored as a new record. The form's own duplicate steps run
// before the copy is stored and after (DataForm::on_duplicate).
#pragma once

namespace tavrel::records {

class DataForm;

// The toolbar's Duplica on the active form. Nothing happens on a form
// without validity fields or without an operation date; the copy is not
// made when the current version was not closed.
void DuplicateRecord(DataForm& form);

}  // namespace tavrel::records
