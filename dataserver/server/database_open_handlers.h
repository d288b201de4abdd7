// The handlers of the dictionary requests that open and close a DAL
// database: an open answers with the database's dictionary for the
// logged-in user, or with the size it needs when the client's room is too
// small; a close forgets a database the connection has open.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

// Request body of an open: the database name, then the room the reply may fill.
constexpr std::size_t kOpenNameSize = 32;
constexpr std::size_t kOpenRoomOffset = 32;
constexpr std::size_t kOpenBodySize = 36;
// Request body of a close: the database number.
constexpr std::size_t kCloseBodySize = 4;

// Kinds 4 (open) and 83 (the open sent again with a larger room).
std::vector<std::uint8_t> handle_open_database(ServerConnection& connection, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_close_database(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
