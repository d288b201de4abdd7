// The bills (3), payments (4) and quantities (10) lists and the tax-registry file (21), queued; the by-date totals (3), run at once.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> bill_and_payment_layouts() { return {}; }

}  // namespace tavrel::requests
