// The system's texts are Windows-1252 bytes; a terminal wants UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace brenvox {

// Bytes with no character in Windows-1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become U+FFFD.
std::string cp1252_to_utf8(std::string_view text);

}  // namespace brenvox
