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

void PrintCustomerCard(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& customer_form);

}  // namespace tavrel::printing
