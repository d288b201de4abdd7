// The table from request kind to handler for logged-in connections. A kind
// without a handler is answered with "Function not implemented", so every
// request gets its one reply.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

// Answers the reply message (after the transport area) of a request.
using RequestHandler = std::vector<std::uint8_t> (*)(ServerConnection& connection,
                                                     std::span<const std::uint8_t> message);

// The handler of a kind; never null. A connection whose password is past
// its validity gets, for a kind that may change data, the refusal
// `password_expired_reply`: it may read, and renew its own password.
RequestHandler request_handler(std::uint8_t kind, bool password_expired = false);
std::vector<std::uint8_t> password_expired_reply(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
