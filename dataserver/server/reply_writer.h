// Short replies that any request may get: an error word in a reply of
// kind 1, written in the server's byte order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/wire/protocol_errors.h"

namespace dataserver {

// The message (bytes after the transport area) of an error reply.
std::vector<std::uint8_t> error_reply(brenvox::wire::WireCode code);

}  // namespace dataserver
