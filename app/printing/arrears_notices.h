// The formal notices as the request mask hands them over: printed as a
// PDF document or exported to a file, as the run chooses.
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

void PrepareArrearsNotices(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                           const ArrearsNoticeRun& run);

}  // namespace tavrel::printing
