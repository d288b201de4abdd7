// The customer form's own field events: the help line, the closing-reading
// reminder of the status field, double-clicks (next code, the customer's
// accounting movements, the code table of a lookup field), the charges'
// VAT and totals (Ricalcola), the three address views and the alarm notes.
#pragma once

namespace tavrel::customers {

class CustomerForm;

void wire_customer_fields(CustomerForm& form);
// Ricalcola: the VAT of the three contract charges and the totals.
void recompute_charges(CustomerForm& form);

}  // namespace tavrel::customers
