// The accounting movements (22) and the credit/debit list (23), queued.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> movement_layouts() { return {}; }

}  // namespace tavrel::requests
