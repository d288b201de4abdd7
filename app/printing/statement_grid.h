// The print of what an account-statement form ("Estratto") or an
// installment-plan form ("Rateizzazione") shows: the rows of its first
// detail grid as a table, the totals of its amount columns, and the
// customer's identity from the open customer form.
#pragma once

#include "app/printing/print_site.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
class DataForm;
}

namespace tavrel::printing {

// Writes the script "\Report\XX.txt" (XX the form name's first two letters)
// and starts the renderer on it.
void PrintStatementGrid(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& form);

}  // namespace tavrel::printing
