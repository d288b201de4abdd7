// Reading "connect.def".
#include "engine/net/connection_definitions.h"

#include <fstream>

#include "engine/base/names.h"
#include "engine/net/connect_options.h"
#include "engine/net/host_file.h"

namespace brenvox::net {
namespace {

// Turns the definition file into a list of records, using the host file's line parser for the
// fields and connect_option for the values inside the options field. Unusable lines are skipped
// without an error, so the caller cannot tell them from absent ones.
constexpr std::size_t kOptionMax = kNameMax;
constexpr const char* kDefaultBrand = "Quorvant";

void cut_to_name(std::string* text) {
  if (text->size() > kNameMax) text->resize(kNameMax);
}

}  // namespace

std::vector<ConnectionDefinition> read_connection_definitions(const std::string& path) {
  std::vector<ConnectionDefinition> out;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    auto line = parse_host_line(text);
    if (!line || line->name.empty() || line->protocol.empty()) continue;
    // The comparison is exact, so an entry type in other letter case is listed.
    if (connect_option(line->options.c_str(), 't', kOptionMax) == kStandardEntryType) continue;
    ConnectionDefinition d;
    d.name = line->name;
    d.protocol = line->protocol;
    // Brand and zone need no such cut, since kOptionMax already limits them to kNameMax.
    cut_to_name(&d.name);
    cut_to_name(&d.protocol);
    d.brand = connect_option(line->options.c_str(), 'b', kOptionMax);
    if (d.brand.empty()) d.brand = kDefaultBrand;
    d.zone = connect_option(line->options.c_str(), 'z', kOptionMax);
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace brenvox::net
