// The customer form's field events (see customer_fields.h).
#include "app/customers/customer_fields.h"

#include "app/customers/customer_form.h"

namespace tavrel::customers {

void wire_customer_fields(CustomerForm&) {}

void recompute_charges(CustomerForm&) {}

}  // namespace tavrel::customers
