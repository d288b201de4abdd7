#include "fiscalcode/resources.h"

#include <cstddef>

namespace brenvox::nerbal {

// Generated at build time from data/municipality_table.txt, NUL included.
extern const unsigned char kMunicipalityTableBytes[];
extern const std::size_t kMunicipalityTableBytes_size;

std::string_view HtmlResource(int number) {
  if (number == kMunicipalityTableResource) {
    return {reinterpret_cast<const char*>(kMunicipalityTableBytes), kMunicipalityTableBytes_size};
  }
  return {};
}

}  // namespace brenvox::nerbal
