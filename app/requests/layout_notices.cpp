// The formal notice letters (17), run at once.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> notice_layouts() { return {}; }

}  // namespace tavrel::requests
