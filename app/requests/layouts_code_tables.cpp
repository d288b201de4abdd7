// The code-table lists (1, 5, 6), the period deletion (12) and the reading-round renumbering (16), queued.
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

std::vector<JobLayout> code_table_layouts() { return {}; }

}  // namespace tavrel::requests
