// A queued job's request row: one insert into Richieste (or Elabora for the
// bulk jobs) that the processing service on the server side takes
// up. The row is the whole interface with that service.
#pragma once

#include <string>

#include "app/requests/mask_entries.h"

namespace tavrel::requests {

class MaskSel;

// The insert of the request row, built from the mask's values alone.
std::string queued_request_statement(const MaskEntries& entries, const RunContext& context);

// Sends the row through the session control and confirms it; the mask
// stays open with its values.
void queue_request(MaskSel& mask);

}  // namespace tavrel::requests
