#include "fiscalcode/resources.h"

#include <cstddef>

namespace brenvox::nerbal {

// Generated at build time from data/municipality_table.txt, NUL included.
extern const unsigned char kMunicipalityTableBytes[];
extern const std::size_t kMunicipalityTableBytes_size;
extern const unsigned char kHelp_nerbal[];
extern const std::size_t kHelp_nerbal_size;
extern const unsigned char kHelp_codicefiscale[];
extern const std::size_t kHelp_codicefiscale_size;

namespace {
// A page without the NUL that the embedding adds.
std::string_view page(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size - 1};
}
}  // namespace

std::string_view HtmlResource(int number) {
  if (number == kMunicipalityTableResource) {
    return {reinterpret_cast<const char*>(kMunicipalityTableBytes), kMunicipalityTableBytes_size};
  }
  if (number == kCommandLineHelpResource) return page(kHelp_nerbal, kHelp_nerbal_size);
  if (number == kFiscalCodingHelpResource) return page(kHelp_codicefiscale, kHelp_codicefiscale_size);
  return {};
}

}  // namespace brenvox::nerbal
