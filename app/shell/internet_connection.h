// Whether the program may count on reaching the Internet. A site that does
// not ask for the check counts as connected, so that the program starts on
// an office network without Internet; a site that asks for it is connected
// when the system has a usable default route, IPv4 or IPv6.
#pragma once

#include <string_view>

#include "app/shell/program_site.h"

namespace tavrel::shell {

bool IsInternetConnected(const ProgramSite& site);

// Whether the routing tables, as the kernel lists them in /proc/net/route
// and /proc/net/ipv6_route, hold a default route that is up, is no reject
// route and leaves through an interface other than the loopback.
bool has_default_route(std::string_view ipv4_routes, std::string_view ipv6_routes);

}  // namespace tavrel::shell
