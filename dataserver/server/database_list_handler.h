// The answer to DESCRIBE DATABASES: one row per DAL database of the data
// folder that the logged-in user is a user of, laid out as the request
// says, after every place it names is checked against its row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

std::vector<std::uint8_t> handle_database_list(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
