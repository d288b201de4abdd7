/*
 * Cuts one field out of a separated text without copying, so the result is valid only as long as
 * the caller's characters are.
 */
#include "fiscalcode/field.h"

namespace brenvox::nerbal {

std::string_view Field(std::string_view text, char separator, int n) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    std::size_t sep = text.find(separator, start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
  }
  std::size_t end = text.find(separator, start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace brenvox::nerbal
