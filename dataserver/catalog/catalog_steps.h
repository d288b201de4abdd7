// The small steps the catalog's object files share: an owner's user id
// by name, stepping a change to its end, and failing with a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

// The owner's user id; an empty name is the first administrator after the
// system user.
std::optional<std::int64_t> owner_id(store::Connection* db, const std::string& owner);
// Steps a change statement to its end; false with the backend's message.
bool step_done(store::Connection* db, store::Statement& s, std::string* error);
// Sets the message and answers false, for the catalog's failure paths.
bool catalog_failure(std::string* error, const std::string& why);

}  // namespace dataserver::catalog
