// The server's side of the login: reads the request, checks user and
// password against the connection's own catalog connection, and builds the
// reply. The password field is never logged or kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/wire/byte_fields.h"

namespace dataserver {

class CatalogStore;
class ServerContext;

struct LoginOutcome {
  bool accepted = false;
  std::string user;
  brenvox::wire::ByteOrder client_order = brenvox::wire::ByteOrder::little;
  std::vector<std::uint8_t> reply;  // the message after the transport area
};

// nullopt when the message is no well-formed login request.
std::optional<LoginOutcome> handle_login(ServerContext& server, CatalogStore& backend, std::uint32_t connection_id,
                                         std::span<const std::uint8_t> message);

}  // namespace dataserver
