// The customer form's deletions (see customer_deletions.h).
#include "app/customers/customer_deletions.h"

#include "app/customers/customer_form.h"

namespace tavrel::customers {

void delete_from_customer_form(CustomerForm&) {}

}  // namespace tavrel::customers
