// Data that the program carries inside its executable.
#pragma once

#include <string_view>

namespace brenvox::nerbal {

constexpr int kMunicipalityTableResource = 101;
// The help pages of the about window.
constexpr int kCommandLineHelpResource = 102;
constexpr int kFiscalCodingHelpResource = 103;

// The bytes of the HTML-type resource with that number (the municipality
// table is its text followed by one NUL, a help page is the page's text);
// empty for an unknown number.
std::string_view HtmlResource(int number);

}  // namespace brenvox::nerbal
