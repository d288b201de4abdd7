// The easy loading of added bill items and events on the open customer (18), run at once.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> combined_loading_layouts() { return {}; }

}  // namespace tavrel::requests
