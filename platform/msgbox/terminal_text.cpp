#include "platform/msgbox/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace brenvox {

namespace {

// Code points of 0x80..0x9F. The five bytes the code page leaves undefined
// take the control characters of their own numbers, so every byte
// converts and comes back whole.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Decodes the whole text strictly (no overlong forms, no surrogates);
// false when it is not UTF-8.
bool decode_utf8(std::string_view text, std::u32string& code_points) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
               : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    code_points += cp;
    i += length;
  }
  return true;
}

char cp1252_byte(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return char(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string terminal_input_to_cp1252(std::string_view text) {
  std::u32string code_points;
  if (!decode_utf8(text, code_points) || code_points.size() == text.size()) return std::string(text);
  std::string out;
  out.reserve(code_points.size());
  for (char32_t cp : code_points) out += cp1252_byte(cp);
  return out;
}

std::string cp1252_to_utf8(std::string_view text) {
  // ASCII, most text, reads the same in both.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; })) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    append_utf8(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  }
  return out;
}

}  // namespace brenvox
