// The handlers of SELECT requests (kind 57, a packed query), page fetches
// (kind 58) and statement releases (kind 60). A SELECT is translated into
// one backend statement and answered with a block of rows in the client's
// row layout, as many as the client's reply buffer holds, followed by the
// cursor description; while rows are left the statement stays open under
// an id that page fetches continue and a release (or one riding on a later
// request) ends.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

std::vector<std::uint8_t> handle_select(ServerConnection& connection, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_page_fetch(ServerConnection& connection, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_release(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
