// The meters list (20) and the due-date change (13), queued.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> meter_and_due_date_layouts() { return {}; }

}  // namespace tavrel::requests
