// The customer (2) and readings (9) lists, the reading terminals' file (31) and the bulk billing (11), queued.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> list_and_billing_layouts() { return {}; }

}  // namespace tavrel::requests
