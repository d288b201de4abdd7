// The invoice print of the bill row selected in the customer form's bills
// grid, dated today.
#pragma once

#include "app/printing/print_site.h"
#include "app/records/module_state.h"

namespace brenvox::forms {
class Application;
}

namespace tavrel::printing {

// Prints the bill whose id stands in the selected row of the open customer
// form's bills grid; an empty id prints the page's header alone. Nothing
// without an open customer form.
void PrintInvoiceOfRow(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state);

}  // namespace tavrel::printing
