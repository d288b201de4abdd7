// The formal notices of default that the request mask hands over, a notice
// per customer its selection finds, each recorded in the database as the
// run asks: printed as one script (the notice template, the addressee, the
// debt and the customer's account statement, whose rows go on on further
// pages when the notice's page cannot hold them) or exported as a file of
// "#"-separated records for processing outside the system. A request date
// that is not eight digits names no file, and then nothing is done.
#pragma once

#include "app/printing/arrears_notice_run.h"
#include "app/printing/print_site.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
struct ModuleState;
}

namespace tavrel::printing {

// Prints or exports, as the run chooses.
void PrepareArrearsNotices(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                           const ArrearsNoticeRun& run);

// Writes "\Report\Di<request date>.txt", replacing an earlier one of the
// same date, and starts the renderer on it. When no customer is selected,
// without the template, or when the script cannot be written, the user is
// told and the renderer is not started.
void PrintArrearsNotices(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                         const ArrearsNoticeRun& run);

// Writes "\Report\Im<request date>.txt", replacing an earlier one of the
// same date: a notice record per customer followed by its statement's
// records. No renderer starts and nothing is shown.
void ExportArrearsNotices(const PrintSite& site, records::ModuleState& state, const ArrearsNoticeRun& run);

}  // namespace tavrel::printing
