#include "fiscalcode/ansi_text.h"

namespace brenvox::nerbal {

unsigned char AnsiUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  // Latin-1 letters; 0xF7 is the division sign and 0xDF (sharp s) has no capital.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

std::string UCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(AnsiUpper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace brenvox::nerbal
