// The customer card: the supply data, the delivery address, the sewer
// services, the meter and its place in the reading round, the account
// balance and every detail grid shown on the customer form, written as a
// print script and handed to the renderer.
#pragma once

#include "app/printing/print_site.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
class DataForm;
}

namespace tavrel::printing {

// Writes the card of the customer loaded in `customer_form` into the script
// "\Report\Ut.txt" and starts the renderer on it. Without the card's
// template, or when the script cannot be written, the user is told and the
// renderer is not started.
void PrintCustomerCard(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& customer_form);

}  // namespace tavrel::printing
