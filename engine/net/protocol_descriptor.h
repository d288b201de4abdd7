// The table through which the protocol layer reaches one transport driver,
// and the channel flags of its sends and receives. Drivers fill a
// descriptor at registration; nothing else calls a driver directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox::net {

// A driver's own name for one open channel.
using DriverHandle = std::uintptr_t;

// Channel flags.
constexpr unsigned kChannelOutOfBand = 1;
// The buffer begins with the 8-byte transport area, which the driver may use.
constexpr unsigned kChannelTransportArea = 8;

// Called by a driver when a send or receive ends: (channel, the context
// given with the call, bytes transferred, status; 0 is success).
using DriverCompletion = void (*)(DriverHandle channel, std::uintptr_t context, std::uint32_t length, ErrorCode status);

struct ProtocolDescriptor {
  ProtocolDescriptor* next = nullptr;
  char name[32] = {};
  std::int32_t protocol_number = 0;
  // Does pending work without waiting; the number of events handled.
  int (*poll)() = nullptr;
  ErrorCode (*access_service)(DriverHandle* channel, const char* address, const char* options) = nullptr;
  // Closes the channel; completions still pending are not called.
  ErrorCode (*terminate_channel)(DriverHandle channel) = nullptr;
  ErrorCode (*send_data)(DriverHandle channel, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t length,
                        DriverCompletion completion, unsigned flags) = nullptr;
  ErrorCode (*receive_data)(DriverHandle channel, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t size,
                           DriverCompletion completion, unsigned flags) = nullptr;
};

}  // namespace brenvox::net
