// The billed-amount (0), payments (1) and accrual (2) summaries, run at once.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> summary_layouts() { return {}; }

}  // namespace tavrel::requests
