// The host file "hosts.cl1": lines of "server name:protocol:connect
// options" that say how a server is reached. A missing file is no error.
#pragma once

#include <optional>
#include <string>

namespace brenvox::net {

inline constexpr const char* kHostFileName = "hosts.cl1";

struct HostLine {
  std::string name;      // empty matches no server
  std::string protocol;  // canonical; empty leaves the choice to the default
  std::string options;
};

// One line; nullopt when it has no second field.
std::optional<HostLine> parse_host_line(const std::string& line);

// The first line of the file whose name equals one of the two names
// (ignoring case) and, when a protocol is wanted, whose protocol is it.
std::optional<HostLine> find_host_line(const std::string& path, const std::string& name_a,
                                       const std::string& name_b, const std::string& wanted_protocol);

}  // namespace brenvox::net
