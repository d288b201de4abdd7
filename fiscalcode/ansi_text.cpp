#include "fiscalcode/ansi_text.h"

namespace brenvox::nerbal {

namespace {

// The plain capitals of an upper-case accented letter, ligature or ß;
// nothing for any other byte.
const char* plain_form(unsigned char upper) {
  if (upper >= 0xC0 && upper <= 0xC5) return "A";
  if (upper >= 0xC8 && upper <= 0xCB) return "E";
  if (upper >= 0xCC && upper <= 0xCF) return "I";
  if ((upper >= 0xD2 && upper <= 0xD6) || upper == 0xD8) return "O";
  if (upper >= 0xD9 && upper <= 0xDC) return "U";
  switch (upper) {
    case 0xC6: return "AE";
    case 0xC7: return "C";
    case 0xD0: return "D";  // eth
    case 0xD1: return "N";
    case 0xDD: return "Y";
    case 0xDE: return "TH";  // thorn
    case 0xDF: return "SS";  // sharp s, which has no capital of its own
    case 0x8A: return "S";   // S caron
    case 0x8C: return "OE";
    case 0x8E: return "Z";   // Z caron
    case 0x9F: return "Y";   // Y diaeresis
    default: return nullptr;
  }
}

bool is_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

}  // namespace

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

std::string PlainCapitals(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char upper = AnsiUpper(static_cast<unsigned char>(c));
    const char* plain = plain_form(upper);
    if (plain)
      out += plain;
    else
      out += char(upper);
  }
  return out;
}

std::string TableSpelling(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    const unsigned char upper = AnsiUpper(static_cast<unsigned char>(c));
    const char* plain = plain_form(upper);
    if (!plain) {
      out += char(upper);
      continue;
    }
    out += plain;
    if (is_vowel(plain[0]) && plain[1] == '\0') out += '\'';
  }
  return out;
}

}  // namespace brenvox::nerbal
