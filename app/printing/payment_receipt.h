// The receipt of a payment just registered at the cash desk: the customer
// and supply address, the payer, the amount, the accounting reason and
// note, and the bills the payment settled with what was collected on each,
// written as a print script and handed to the renderer. A list of bills
// longer than a page goes on on the next page.
#pragma once

#include "app/printing/print_site.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
class DataForm;
}

namespace tavrel::printing {

// Writes the receipt into "\Report\Ri.txt" from the customer form and the
// cash-desk mask (its fields and the receipt lines of its list "List2") and
// starts the renderer on it. Without the template, or when the script
// cannot be written, the user is told and the renderer is not started.
void PrintReceipt(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& customer_form,
                  records::DataForm& cash_desk);

}  // namespace tavrel::printing
