// Program versions as dotted numbers ("5.2.10"), compared part by part.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvox::gavrotti {

struct Version {
  std::vector<std::uint32_t> parts;

  std::string to_string() const;
  // Missing parts count as 0, so "5.2" equals "5.2.0".
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// Null unless the text is one to four numbers of at most nine digits each,
// joined by dots.
std::optional<Version> parse_version(std::string_view text);

}  // namespace brenvox::gavrotti
