// Immediate runs (see immediate_run.h).
#include "app/requests/immediate_run.h"

#include "app/requests/request_mask.h"

namespace tavrel::requests {

void run_immediate_job(MaskSel& /*mask*/) {}

}  // namespace tavrel::requests
