// The customer form's detail-grid events (see customer_grids.h).
#include "app/customers/customer_grids.h"

#include "app/customers/customer_form.h"

namespace tavrel::customers {

void wire_customer_grids(CustomerForm&) {}

}  // namespace tavrel::customers
