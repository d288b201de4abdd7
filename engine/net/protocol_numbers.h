// Protocol names and numbers, and the status words of the protocol layer:
// a driver's 16-bit status in the low half and its protocol family's
// category in the high half.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox::net {

using wire::StatusWord;

enum ProtocolNumber : std::int32_t {
  kProtocolMem = 0,
  kProtocolAdsp = 1,
  kProtocolTcp = 2,
  kProtocolPpc = 3,
  kProtocolIpc = 4,
  kProtocolIpx = 5,
  kProtocolDlp = 6,
  kProtocolOther = 8,
  kProtocolNa = 9,
  kProtocolAdm = 10,
};

// The family number of a protocol name.
std::int32_t protocol_number(const char* name);
// "mem", "adsp", "tcp" or "ppc" for the names of those four families; any
// other name as written.
std::string canonical_protocol_name(const char* name);
// The status word of a driver status in a family; 0 stays 0.
StatusWord protocol_error_word(std::int32_t protocol, ErrorCode status);

}  // namespace brenvox::net
