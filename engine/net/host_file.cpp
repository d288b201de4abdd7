// Reading the host file.
#include "engine/net/host_file.h"

#include <strings.h>

#include <fstream>

#include "engine/net/protocol_numbers.h"

namespace brenvox::net {
namespace {

constexpr std::size_t kFieldMax = 41;

// Reads one field from pos: a quoted one to its closing quote (a backslash
// escapes the next character), any other to the next ':'. pos ends after
// the ':' that closes the field; false when the line ended instead.
bool read_field(const std::string& line, std::size_t* pos, std::string* out) {
  std::size_t p = *pos;
  out->clear();
  if (p < line.size() && line[p] == '"') {
    for (++p; p < line.size() && line[p] != '"'; ++p) {
      if (line[p] == '\\' && p + 1 < line.size()) ++p;
      *out += line[p];
    }
    if (p < line.size()) ++p;  // the closing quote
    while (p < line.size() && line[p] != ':') ++p;
  } else {
    while (p < line.size() && line[p] != ':') *out += line[p++];
  }
  if (out->size() > kFieldMax) out->resize(kFieldMax);
  *pos = p + 1;
  return p < line.size();
}

}  // namespace

std::optional<HostLine> parse_host_line(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  HostLine h;
  std::size_t pos = 0;
  std::string protocol;
  if (!read_field(line, &pos, &h.name)) return std::nullopt;
  const bool more = read_field(line, &pos, &protocol);
  h.protocol = protocol.empty() ? "" : canonical_protocol_name(protocol.c_str());
  if (more) h.options = line.substr(pos);
  return h;
}

std::optional<HostLine> find_host_line(const std::string& path, const std::string& name_a, const std::string& name_b,
                                       const std::string& wanted_protocol) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    auto h = parse_host_line(line);
    if (!h || h->name.empty()) continue;
    if (strcasecmp(h->name.c_str(), name_a.c_str()) != 0 && strcasecmp(h->name.c_str(), name_b.c_str()) != 0) continue;
    if (!wanted_protocol.empty() && h->protocol != wanted_protocol) continue;
    return h;
  }
  return std::nullopt;
}

}  // namespace brenvox::net
