// The customer form's own field events: the help line, the closing-reading
// reminder of the status field, double-clicks (next code, the customer's
// accounting movements, the code table of a lookup field), the charges'
// VAT and totals (Ricalcola), the three address views and the alarm notes.
#pragma once

namespace tavrel::customers {

class CustomerForm;

// The address views of the option buttons, by button.
enum class AddressView { billing_address = 1, cadastral_data = 2, legal_representative = 3 };

void wire_customer_fields(CustomerForm& form);
// Ricalcola: the VAT of the three contract charges and the totals.
void recompute_charges(CustomerForm& form);
// Chooses the view's option button and shows its frames.
void show_address_view(CustomerForm& form, AddressView view);

}  // namespace tavrel::customers
