// The formal notices' output chosen by the run (see arrears_notices.h).
#include "app/printing/arrears_notices.h"

namespace tavrel::printing {

void PrepareArrearsNotices(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                           const ArrearsNoticeRun& run) {
  if (run.pdf) return PrintArrearsNotices(app, site, state, run);
  ExportArrearsNotices(site, state, run);
}

}  // namespace tavrel::printing
