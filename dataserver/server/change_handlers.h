// The handler of UPDATE, DELETE and INSERT requests (kinds 61, 62 and 63,
// packed records). Each is translated into one backend statement, checked
// against the user's right to change the table and to read the others it
// reads, run inside the connection's transaction when the client has one
// open, and answered with the number of rows it changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

std::vector<std::uint8_t> handle_change(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
