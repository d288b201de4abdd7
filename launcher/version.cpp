// Reading, writing and comparing dotted versions.
#include "launcher/version.h"

#include <algorithm>

namespace brenvox::gavrotti {
namespace {

constexpr std::size_t kMaxParts = 4;
constexpr std::size_t kMaxDigits = 9;  // keeps every part inside 32 bits

}  // namespace

// Leading zeros are not kept: "5.02" parses to the parts 5 and 2 and is written as "5.2". No parts
// give an empty string.
std::string Version::to_string() const {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(parts[i]);
  }
  return text;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  std::size_t count = std::max(parts.size(), other.parts.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t mine = i < parts.size() ? parts[i] : 0;
    std::uint32_t theirs = i < other.parts.size() ? other.parts[i] : 0;
    if (mine != theirs) return mine <=> theirs;
  }
  return std::strong_ordering::equal;
}

// Each turn takes one number and the dot after it.
std::optional<Version> parse_version(std::string_view text) {
  Version version;
  while (true) {
    std::size_t digits = 0;
    std::uint32_t value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(text[digits] - '0');
      ++digits;
      // Counts digits, not size, so "0000000001" is refused as well.
      if (digits > kMaxDigits) return std::nullopt;
    }
    // No digits covers empty text, "5..2" and the end of "5.2."; the other test refuses a fifth
    // number.
    if (digits == 0 || version.parts.size() == kMaxParts) return std::nullopt;
    version.parts.push_back(value);
    text.remove_prefix(digits);
    if (text.empty()) return version;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

}  // namespace brenvox::gavrotti
