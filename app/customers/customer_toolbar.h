// The customer form's own toolbar (Toolbar1): its fifteen buttons and the
// command each runs on the customer shown.
#pragma once

#include <string_view>

namespace tavrel::customers {

class CustomerForm;

// Adds the buttons to the form's Toolbar1 and answers their clicks.
void build_customer_toolbar(CustomerForm& form);
// The command of a button's key; an unknown key does nothing.
void run_customer_command(CustomerForm& form, std::string_view key);

}  // namespace tavrel::customers
