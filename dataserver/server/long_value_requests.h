// Long values on the dataserver: the long-value request (segment reads and
// upload segments against the connection's long-value store), the
// descriptors result rows carry for their long columns, and the bytes an
// INSERT or UPDATE takes from the store. Every descriptor a client sends is
// checked against the store: its database must be open, its entry the
// connection's own and of that database, its range inside the value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dataserver/query/query_translator.h"
#include "dataserver/query/row_encoder.h"

namespace dataserver {

class ServerConnection;

// Answers a long-value request (kind 0, form 4).
std::vector<std::uint8_t> handle_long_value(ServerConnection& connection, std::span<const std::uint8_t> message);

// Keeps the long values of the rows a statement of the database answers
// in the connection's store and writes their descriptors.
query::LongValueKeeper long_value_keeper(ServerConnection& connection, std::uint32_t database);

// Replaces the stored long values among a statement's parameters by their
// bytes (LONGCHAR as backend text); false with the reason when one names
// no value of the connection's store in that database.
bool take_long_values(ServerConnection& connection, std::uint32_t database,
                      std::vector<query::BoundValue>& parameters, std::string* why);

}  // namespace dataserver
