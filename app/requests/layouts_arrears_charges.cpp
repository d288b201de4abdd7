// The arrears generation (14) and the direct-debit charges (15), queued.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> arrears_and_charge_layouts() { return {}; }

}  // namespace tavrel::requests
