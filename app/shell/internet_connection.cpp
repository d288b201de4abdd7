// The Internet check (see internet_connection.h).
#include "app/shell/internet_connection.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace tavrel::shell {
namespace {

// Route flags of the kernel's tables.
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// The flags come as hexadecimal text. "0003" has the up bit and no reject bit, so it is usable;
// "0201" is up but rejects, so it is not. Text that is no hexadecimal number makes std::stoul
// throw and counts as not usable.
bool usable(std::string_view interface, const std::string& flags_hex) {
  unsigned long flags = 0;
  try {
    flags = std::stoul(flags_hex, nullptr, 16);
  } catch (const std::exception&) {
    return false;
  }
  return interface != "lo" && (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0;
}

// "Iface Destination Gateway Flags ...", one route a line after a heading.
bool ipv4_default(std::string_view table) {
  std::istringstream lines{std::string(table)};
  std::string line;
  // Takes the heading line away before the routes are read.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string interface, destination, gateway, flags;
    // A blank or short line is passed over and the search goes on with the next one.
    if (!(fields >> interface >> destination >> gateway >> flags)) continue;
    if (destination == "00000000" && usable(interface, flags)) return true;
  }
  return false;
}

// "destination prefix source prefix next-hop metric refs use flags iface",
// no heading.
bool ipv6_default(std::string_view table) {
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, source_prefix, next_hop, metric, refs, use, flags, interface;
    if (!(fields >> destination >> prefix >> source >> source_prefix >> next_hop >> metric >> refs >> use >> flags >>
          interface))
      continue;
    // The address "::" is listed as 32 zeros. The prefix length has to be zero as well, since a
    // longer prefix on the same address is a narrower route.
    if (destination == std::string(32, '0') && prefix == "00" && usable(interface, flags)) return true;
  }
  return false;
}

// A file that cannot be opened gives an empty text, which holds no route, so a system without one
// of the two tables is judged by the other.
std::string whole_file(const char* path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

bool has_default_route(std::string_view ipv4_routes, std::string_view ipv6_routes) {
  return ipv4_default(ipv4_routes) || ipv6_default(ipv6_routes);
}

bool IsInternetConnected(const ProgramSite& site) {
  if (!site.check_internet) return true;
  return has_default_route(whole_file("/proc/net/route"), whole_file("/proc/net/ipv6_route"));
}

}  // namespace tavrel::shell
