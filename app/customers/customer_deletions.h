// The customer form's delete command: the selected row of the first
// visible detail grid that can lose one (a bill with what hangs on it, a
// reading, a note, an item to bill, an event), or, behind the deletion
// keyword, the whole customer position.
#pragma once

namespace tavrel::customers {

class CustomerForm;

// The prompt of the keyword, whose typed characters are hidden.
inline constexpr const char* kKeywordPrompt = "Parola Chiave";

// The selected row of the first visible grid among bills, readings, notes,
// items and events, or, with no row selected or none of them visible, the
// customer. Each asks first (OK/Cancel, Cancel the default); a deletion
// that the database refuses changes nothing on the form.
void delete_from_customer_form(CustomerForm& form);

}  // namespace tavrel::customers
