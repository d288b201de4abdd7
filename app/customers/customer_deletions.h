// The customer form's delete command: the selected row of the first
// visible detail grid that can lose one (a bill with what hangs on it, a
// reading, a note, an item to bill, an event), or, behind the deletion
// keyword, the whole customer position.
#pragma once

namespace tavrel::customers {

class CustomerForm;

void delete_from_customer_form(CustomerForm& form);

}  // namespace tavrel::customers
