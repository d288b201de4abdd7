// Where a tcp connection goes: host, service and brand from a server name
// and its connect options, and the port of a service.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox::net {

struct TcpAddress {
  std::string host;     // at most 60 characters
  std::string service;  // at most 40
  std::string brand;    // at most 32
};

// 0 or -12986 (options missing or incomplete) or -12987 (bad server name).
ErrorCode parse_tcp_address(const char* server, const char* options, TcpAddress* out);
// The port of a service: a number as written (1 to 65535), or a hash of the
// name in the brand's range. 0 when a number is outside 1..65535.
std::uint16_t service_port(const char* service, const char* brand);

}  // namespace brenvox::net
