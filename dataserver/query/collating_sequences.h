// Collating sequences as backend collations: a sort over a column whose
// domain has a collating sequence compares texts by the sequence's table
// (each character's weight first, then its rank), through a collation of
// the database connection named for the sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::query {

// The name of the sequence's collation, registered on db when it is not
// yet; nullopt when the catalog has no such collating sequence.
std::optional<std::string> collating_sequence_collation(store::Connection* db, std::uint32_t variable_id);

}  // namespace dataserver::query
