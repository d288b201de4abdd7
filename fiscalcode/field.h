#pragma once

#include <string_view>

namespace brenvox::nerbal {

// The n-th field of text (1 = first), between the (n-1)-th and the n-th
// separator; the last field runs to the end. Empty when n < 1 or the text
// has fewer than n fields.
std::string_view Field(std::string_view text, char separator, int n);

}  // namespace brenvox::nerbal
