// Connections that carry one request and its reply at a time over a
// protocol channel: opening with the dataserver's first message, sending a
// request and posting its reply, the out-of-band watch (terminate, text,
// callback data), the break message, the ready list of connections whose
// next step runs outside a completion, and the engine's idle poll.
#pragma once

#include <cstdint>

#include "engine/net/protocol_layer.h"

namespace brenvox::net {

enum ConnectionState : std::int32_t {
  kConnConnecting = 11,
  kConnReady = 12,
  kConnSending = 13,
  kConnAwaitingReply = 14,
  kConnLost = 15,
  kConnClosing = 16,
};

// True for the codes that mean the connection is gone.
bool is_connection_loss(StatusWord status);

// Without a completion the call returns when the connection is ready or
// refused; with one it returns at once and the completion reports.
StatusWord conn_open(std::uint32_t* connection, const char* protocol, const char* address, const char* options,
                     ConnectionCompletion completion, void* user_data);
StatusWord conn_send_request(std::uint32_t connection, std::uint8_t* request, std::uint32_t request_length,
                             std::uint8_t* reply, std::uint32_t reply_size, ConnectionCompletion completion,
                             void* user_data, bool transport_area);
void conn_close(std::uint32_t connection);
// Sends a break and waits, with the protocol layer's time limit, until it
// has gone; wait_routine (may be null) runs between polls.
void conn_send_break(std::uint32_t connection, void (*wait_routine)());
StatusWord conn_set_oob_routine(std::uint32_t connection, ConnectionCompletion routine, void* user_data);
// One poll step: every driver, then one connection of the ready list.
int conn_poll();
// The engine's idle poll; waits up to 1 ms for a socket when nothing
// happened and the library option allows it.
void cl_idle_poll(bool may_wait);
// Whether the connection's driver has a socket to wait on: the mem
// driver has none.
bool conn_waits_on_socket(std::uint32_t connection);
// The wait routine for conn_send_break: a short sleep on the sockets for
// tcp, none for mem.
using IdleRoutine = void (*)();
IdleRoutine protocol_idle_hook(std::uint32_t connection);
const char* conn_protocol_name(std::uint32_t connection);

}  // namespace brenvox::net
