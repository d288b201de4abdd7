// Collating sequences: a sort over a column whose domain has a collating
// sequence compares texts by the sequence's table (each character's weight
// first, then its rank). A backend does it through a collation of the
// database connection named for the sequence, or by two sort keys: the
// text with each character replaced by one standing for its weight, then
// the same for its rank, both compared by code point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::query {

// The name of the sequence's collation, registered on db when it is not
// yet; nullopt when the catalog has no such collating sequence.
std::optional<std::string> collating_sequence_collation(store::Connection* db, std::uint32_t variable_id);

// The character maps (UTF-8 texts, one character of to for each of from)
// that make a sequence's sort keys out of a stored text. ranks is empty
// when no two characters weigh the same, as the weights alone decide then.
struct CollatingKeys {
  std::string from, weights, ranks;
};
// nullopt when the catalog has no such collating sequence.
std::optional<CollatingKeys> collating_sequence_keys(store::Connection* db, std::uint32_t variable_id);

}  // namespace dataserver::query
