// The single door between the engine and its transport drivers: the driver
// list with its two hold counts, the connection records and their table,
// opening a channel with its acceptance wait, and routing every send and
// receive of a connection to its driver. Connections are named by number
// (1-based; 0 is none). Runs on the engine's thread under the busy flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/net/protocol_descriptor.h"
#include "engine/net/protocol_numbers.h"
#include "engine/wire/oob_message.h"

namespace brenvox::net {

// Completion of the layer's sends and receives: (connection, status, length).
using LayerCompletion = void (*)(std::uint32_t connection, StatusWord status, std::uint32_t length);
// Completion of the connection manager: (connection, user data, status, buffer, length).
using ConnectionCompletion = void (*)(std::uint32_t connection, void* user_data, StatusWord status,
                                      std::uint8_t* buffer, std::uint32_t length);

enum ChannelState : std::int32_t { kChannelClosed = 0, kChannelOpen = 3 };

struct ConnectionRecord {
  // The manager's part (see connection_manager.h).
  std::int32_t state = 0;
  std::uint32_t next_ready = 0;
  StatusWord status = 0;
  void* user_data = nullptr;
  ConnectionCompletion completion = nullptr;
  void* oob_user_data = nullptr;
  ConnectionCompletion oob_routine = nullptr;
  std::uint8_t* buffer = nullptr;
  std::uint32_t buffer_size = 0;
  std::uint32_t length = 0;
  bool transport_area = false;
  std::int32_t break_status = 0;
  std::uint8_t oob_buffer[wire::kOobBufferBytes] = {};
  // The channel part, kept by this layer.
  std::int32_t channel_state = kChannelClosed;
  std::uint32_t connection_number = 0;
  LayerCompletion inband_completion = nullptr;
  LayerCompletion oob_receive_completion = nullptr;
  LayerCompletion oob_send_completion = nullptr;
  DriverHandle driver_handle = 0;
  ProtocolDescriptor* driver = nullptr;
};

// Limits of the layer's waits.
struct ProtocolSettings {
  // How long the acceptance word and a break may take before the wait fails
  // as a lost connection.
  std::uint32_t wait_limit_ms = 30000;
};
ProtocolSettings& protocol_settings();

// Connection table.
ConnectionRecord* connection_record(std::uint32_t number);
// A zero-filled record in the lowest free slot; null when memory fails.
ConnectionRecord* connection_alloc(std::uint32_t* number);
void connection_release(std::uint32_t number);

// Driver list.
ProtocolDescriptor* find_driver(const char* name);
// Allocates a zero-filled descriptor at the head of the list.
ProtocolDescriptor* new_protocol_descriptor(ErrorCode* status);
void unregister_driver(ProtocolDescriptor* descriptor);

StatusWord protocol_open(const char* protocol, std::uint32_t connection, const char* address, const char* options);
StatusWord protocol_send(std::uint32_t connection, unsigned flags, std::uint8_t* buffer, std::uint32_t length,
                         LayerCompletion completion);
StatusWord protocol_receive(std::uint32_t connection, unsigned flags, std::uint8_t* buffer, std::uint32_t size,
                            LayerCompletion completion);
void protocol_close_connection(std::uint32_t connection);
// No driver of this system names its peer: "<Unknown Server>", cut to size.
StatusWord protocol_server_name(std::uint32_t connection, char* buffer, std::size_t size);
// The name of the connection's driver; null while no channel is open.
const char* connection_protocol_name(std::uint32_t connection);
// The number of the connection's driver; kProtocolOther while no channel
// is open.
std::int32_t connection_protocol_number(std::uint32_t connection);
// Polls every driver; the number of events handled.
int protocol_poll_all();

}  // namespace brenvox::net
