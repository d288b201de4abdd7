// Data that the program carries inside its executable.
#pragma once

#include <string_view>

namespace brenvox::nerbal {

constexpr int kMunicipalityTableResource = 101;

// The bytes of the HTML-type resource with that number (the municipality
// table is its text followed by one NUL); empty for an unknown number.
std::string_view HtmlResource(int number);

}  // namespace brenvox::nerbal
