// The system's texts are Windows-1252 bytes; a terminal wants UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace brenvox {

// Bytes with no character in Windows-1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte comes
// back whole through terminal_input_to_cp1252.
std::string cp1252_to_utf8(std::string_view text);

// Text typed at a terminal or passed on a command line. When it is valid
// UTF-8 holding a character beyond ASCII it comes from a UTF-8 terminal and
// is converted, a character that Windows-1252 lacks becoming "?"; any other
// text is Windows-1252 already and comes back as it is.
std::string terminal_input_to_cp1252(std::string_view text);

}  // namespace brenvox
