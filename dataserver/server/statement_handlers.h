// The handlers of statement requests: BEGIN, COMMIT and ROLLBACK on the
// connection's backend, the release of a server statement, and statements
// sent as token text (CREATE DATABASE, and the test verb when the server
// runs with test replies).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

std::vector<std::uint8_t> handle_transaction(ServerConnection& connection, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_token_text(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
