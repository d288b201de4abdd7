// The formal notices of default written as a file of "#"-separated records
// for processing outside the system: a notice record per customer the
// request mask's selection finds, followed by its account statement's
// records. Each notice is recorded in the database as the run asks; no
// renderer starts and nothing is shown.
#pragma once

#include "app/printing/arrears_notice_run.h"
#include "app/printing/print_site.h"

namespace tavrel::records {
struct ModuleState;
}

namespace tavrel::printing {

// Writes "\Report\Im<request date>.txt", replacing an earlier one of the
// same date; a request date that is not eight digits writes nothing.
void ExportArrearsNotices(const PrintSite& site, records::ModuleState& state, const ArrearsNoticeRun& run);

}  // namespace tavrel::printing
