// The customer form's toolbar commands (see customer_toolbar.h).
#include "app/customers/customer_toolbar.h"

#include "app/customers/customer_form.h"

namespace tavrel::customers {

void build_customer_toolbar(CustomerForm&) {}

void run_customer_command(CustomerForm&, std::string_view) {}

}  // namespace tavrel::customers
