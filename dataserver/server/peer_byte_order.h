// A connection whose client takes this server for a big-endian machine
// (serve --peer-order big): each request is read into this host's order as
// it arrives, and each reply leaves in big-endian order, its rows converted
// by the columns of their statement.
#pragma once

#include <cstdint>
#include <vector>

namespace dataserver {

class OpenSelects;

// False for a request whose layout does not hold.
bool request_from_big_endian(std::vector<std::uint8_t>& message);

// The reply in big-endian order; an error reply when its rows cannot be
// converted (no columns known for its statement).
std::vector<std::uint8_t> reply_to_big_endian(std::vector<std::uint8_t> reply, OpenSelects& selects);

}  // namespace dataserver
