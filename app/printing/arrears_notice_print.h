// The formal notices of default printed as one script, a notice per
// customer the request mask's selection finds: the notice template, the
// addressee, the debt and the customer's account statement, whose rows go
// on on further pages when the notice's page cannot hold them. Each notice
// is recorded in the database as the run asks.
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

// Writes "\Report\Di<request date>.txt", replacing an earlier one of the
// same date, and starts the renderer on it, also when no customer is
// selected. Without the template, or when the script cannot be written, the
// user is told and the renderer is not started; a request date that is not
// eight digits prints nothing.
void PrintArrearsNotices(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                         const ArrearsNoticeRun& run);

}  // namespace tavrel::printing
