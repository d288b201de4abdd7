// Queued requests (see queued_request.h).
#include "app/requests/queued_request.h"

#include "app/requests/request_mask.h"

namespace tavrel::requests {

std::string queued_request_statement(const MaskEntries& /*entries*/, const RunContext& /*context*/) { return {}; }

void queue_request(MaskSel& /*mask*/) {}

}  // namespace tavrel::requests
