// The connection manager's states and steps.
#include "engine/net/connection_manager.h"

#include "engine/base/error_codes.h"
#include "engine/net/socket_wait.h"
#include "engine/session/engine_state.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/oob_message.h"
#include "platform/clock/clock.h"

namespace brenvox::net {
namespace {

// Runs connections as state machines advanced by protocol completions. conn_open starts in
// connecting, and the server's first message makes the connection ready; a request then moves it
// through sending and awaiting reply back to ready, with conn_step called at each stage. A refused
// open is not closed inside conn_step but put on the ready list, from which conn_poll closes it,
// reports it and releases the record. Records are known by number and may vanish during a call, so
// code looks them up again afterwards.
void ready_clear() {
  engine().ready_head = 0;
  engine().ready_tail = 0;
}

// The list is linked through next_ready with 0 as its end mark. The stored tail must still have a
// record, which release ensures by unlinking first.
void ready_append(std::uint32_t number) {
  EngineState& e = engine();
  ConnectionRecord* r = connection_record(number);
  r->next_ready = 0;
  if (e.ready_tail) connection_record(e.ready_tail)->next_ready = number;
  else e.ready_head = number;
  e.ready_tail = number;
}

void ready_remove(std::uint32_t number) {
  EngineState& e = engine();
  std::uint32_t previous = 0;
  for (std::uint32_t n = e.ready_head; n;) {
    ConnectionRecord* r = connection_record(n);
    if (!r) {  // a stale number: the list cannot be trusted
      ready_clear();
      return;
    }
    if (n == number) {
      // Removing 7 from 3, 5, 7 gives 5 the link 0 and makes 5 the tail; removing a sole entry
      // leaves head and tail at 0.
      if (previous) connection_record(previous)->next_ready = r->next_ready;
      else e.ready_head = r->next_ready;
      if (e.ready_tail == number) e.ready_tail = previous;
      r->next_ready = 0;
      return;
    }
    previous = n;
    n = r->next_ready;
  }
}

// Unlinking comes first: a released number left in the list would make the next walk that meets it
// drop the whole list.
void release(std::uint32_t number) {
  ready_remove(number);
  connection_release(number);
}

void call_completion(std::uint32_t number, ConnectionRecord* r) {
  if (r->completion) r->completion(number, r->user_data, r->status, r->buffer, r->length);
}

// Kind and code of the out-of-band buffer in host order.
wire::OobMessage read_oob(const ConnectionRecord* r) {
  return *wire::read_oob_message(std::span<const std::uint8_t>(r->oob_buffer, wire::kOobBufferBytes));
}

// The completion for both the send and the receive of a request, and for the first message of an
// open; the record's state tells which one has finished.
void conn_step(std::uint32_t number, StatusWord status, std::uint32_t length) {
  ConnectionRecord* r = connection_record(number);
  if (!r) return;
  // The transport area's bytes are added to a non-empty message, while a length of 0 stays 0.
  r->length = length + (r->transport_area && length ? wire::kMessageTransportBytes : 0);
  if (status) {
    switch (r->state) {
      case kConnConnecting:
        r->status = status;
        r->state = kConnClosing;
        ready_append(number);
        return;
      case kConnReady:
      case kConnSending:
      case kConnAwaitingReply:
        r->status = status;
        // An error that is not a connection loss ends just this request, and the connection can
        // take another.
        r->state = is_connection_loss(status) ? kConnLost : kConnReady;
        call_completion(number, r);
        return;
      default:
        // The completion gets the status already stored in the record, such as the one
        // conn_oob_handler left, not the status passed in.
        call_completion(number, r);
        return;
    }
  }
  switch (r->state) {
    case kConnConnecting: {
      const wire::OobMessage first = read_oob(r);
      if (first.kind == static_cast<std::uint32_t>(wire::OobKind::terminate)) {
        // A terminate message with code 0 would look like a successful open, so it is reported as
        // a lost connection.
        r->status = first.code ? first.code : wire::make_status_word(0, err::kConnectionLost);
        r->state = kConnClosing;
        ready_append(number);
      } else {
        r->state = kConnReady;
        call_completion(number, r);
      }
      return;
    }
    case kConnSending: {
      // The state changes before the receive is posted, because conn_step will read it to
      // recognise the reply.
      r->state = kConnAwaitingReply;
      const StatusWord s = protocol_receive(number, r->transport_area ? kChannelTransportArea : 0, r->buffer,
                                            r->buffer_size, conn_step);
      // The receive may have released the record, hence the new lookup; a lost or closing state
      // set meanwhile is kept.
      if (s && (r = connection_record(number))) {
        if (r->state != kConnLost && r->state != kConnClosing) r->state = is_connection_loss(s) ? kConnLost : kConnReady;
        r->status = s;
        call_completion(number, r);
      }
      return;
    }
    case kConnAwaitingReply:
      // Set before the completion runs, so that the completion may send the next request at once.
      r->state = kConnReady;
      r->status = 0;
      call_completion(number, r);
      return;
    default:
      return;
  }
}

// Changes the state without calling the request's completion; a loss noted here is returned by the
// next conn_send_request. While connecting it does nothing, since the first message belongs to
// conn_step.
void conn_oob_handler(std::uint32_t number, StatusWord status, std::uint32_t) {
  ConnectionRecord* r = connection_record(number);
  if (!r || r->state == kConnConnecting || r->state == kConnLost || r->state == kConnClosing) return;
  if (status) {
    if (is_connection_loss(status)) {
      r->state = kConnLost;
      r->status = status;
    } else {
      r->state = kConnReady;
    }
    return;
  }
  const wire::OobMessage m = read_oob(r);
  switch (static_cast<wire::OobKind>(m.kind)) {
    case wire::OobKind::terminate:
      r->state = kConnLost;
      r->status = m.code ? m.code : wire::make_status_word(0, err::kConnectionLost);
      return;
    case wire::OobKind::callback_data:
      if (r->oob_routine) {
        std::uint8_t* payload = r->oob_buffer + wire::kOobPayloadOffset;
        // The first payload byte is a length that does not count itself: a value of 5 passes 6
        // bytes to the routine.
        r->oob_routine(number, r->oob_user_data, 0, payload, static_cast<std::uint32_t>(payload[0]) + 1);
      }
      return;
    default:
      return;
  }
}

// Replaces the pending mark 1 with the outcome, which ends the loop in conn_send_break.
void conn_break_done(std::uint32_t number, StatusWord status, std::uint32_t) {
  if (ConnectionRecord* r = connection_record(number)) r->break_status = static_cast<std::int32_t>(status);
}

void sleep_on_sockets() { socket_wait(kIdleWaitMs); }

// The outcome of an open that its caller waits for.
struct OpenWait {
  // Needed beside status, whose starting value 0 also means success.
  bool done = false;
  StatusWord status = 0;
};
void open_done(std::uint32_t, void* user_data, StatusWord status, std::uint8_t*, std::uint32_t) {
  auto* wait = static_cast<OpenWait*>(user_data);
  wait->done = true;
  wait->status = status;
}

}  // namespace

bool is_connection_loss(StatusWord status) {
  const ErrorCode c = wire::status_code(status);
  return c == err::kConnectionLost || c == err::kServerShutdown || c == err::kConnectionsDecreased ||
         c == err::kConnectionTerminated;
}

// *connection is 0 after a failure. With a caller's completion, a return of 0 means just that the
// open has started; a later refusal reaches the completion from conn_poll, which then releases the
// record.
StatusWord conn_open(std::uint32_t* connection, const char* protocol, const char* address, const char* options,
                     ConnectionCompletion completion, void* user_data) {
  *connection = 0;
  std::uint32_t number = 0;
  ConnectionRecord* r = connection_alloc(&number);
  if (!r) return static_cast<std::uint16_t>(err::kCommAllocFailed);
  // Without a completion of the caller's, the wait below takes the outcome.
  OpenWait wait;
  r->state = kConnConnecting;
  r->completion = completion ? completion : open_done;
  r->user_data = completion ? user_data : &wait;
  if (StatusWord s = protocol_open(protocol, number, address, options)) {
    release(number);
    return s;
  }
  // Both receives use oob_buffer. The first is the lasting out-of-band watch, the second takes the
  // server's opening message on the ordinary channel.
  StatusWord s = protocol_receive(number, kChannelOutOfBand | kChannelTransportArea, r->oob_buffer,
                                  wire::kOobBufferBytes, conn_oob_handler);
  if (!s) s = protocol_receive(number, kChannelTransportArea, r->oob_buffer, wire::kOobBufferBytes, conn_step);
  if (s) {
    protocol_close_connection(number);
    release(number);
    return s;
  }
  if (completion) {
    *connection = number;
    return 0;
  }
  // The drivers notice a failed channel; the limit covers a silent server.
  const std::uint32_t deadline = clock_tick() + protocol_settings().wait_limit_ms;
  while (!wait.done && !tick_reached(clock_tick(), deadline)) cl_idle_poll(true);
  if (!wait.done) wait.status = protocol_error_word(protocol_number(protocol), err::kConnectionLost);
  r = connection_record(number);
  if (wait.status == 0) {
    // The record still points to wait on this stack frame, so the pointer must go before the
    // function returns.
    r->completion = nullptr;
    r->user_data = nullptr;
    *connection = number;
    return 0;
  }
  // A refusal is closed and released by the poll step; a failure here.
  if (r) {
    protocol_close_connection(number);
    release(number);
  }
  return wait.status;
}

// Accepts a request in the ready state alone, which keeps one request in flight per connection.
// The reply buffer is stored by pointer and must stay valid until the completion has run. A return
// of 0 means the send was accepted; the result comes through the completion.
StatusWord conn_send_request(std::uint32_t connection, std::uint8_t* request, std::uint32_t request_length,
                             std::uint8_t* reply, std::uint32_t reply_size, ConnectionCompletion completion,
                             void* user_data, bool transport_area) {
  ConnectionRecord* r = connection_record(connection);
  if (!r) return wire::make_status_word(0, err::kInvalidConnectionId);
  if (r->state == kConnLost || r->state == kConnClosing) return r->status;
  if (r->state != kConnReady) return wire::make_status_word(0, err::kIncorrectState);
  r->state = kConnSending;
  r->completion = completion;
  r->user_data = user_data;
  r->buffer = reply;
  r->buffer_size = reply_size;
  r->length = request_length;
  r->transport_area = transport_area;
  const StatusWord s =
      protocol_send(connection, transport_area ? kChannelTransportArea : 0, request, request_length, conn_step);
  // Ready is restored only from sending, so a loss recorded during the call is not overwritten.
  if (s && (r = connection_record(connection)) && r->state == kConnSending) r->state = kConnReady;
  if (!s && conn_waits_on_socket(connection)) socket_expect_reply();
  return s;
}

void conn_close(std::uint32_t connection) {
  ConnectionRecord* r = connection_record(connection);
  if (!r || r->state < kConnConnecting) return;
  protocol_close_connection(connection);
  release(connection);
}

void conn_send_break(std::uint32_t connection, void (*wait_routine)()) {
  ConnectionRecord* r = connection_record(connection);
  if (!r || r->state == kConnLost || r->state == kConnClosing) return;
  wire::write_oob_message(std::span<std::uint8_t>(r->oob_buffer, wire::kOobBufferBytes), wire::OobKind::break_request, 0);
  // Set before the send, as a completion that ran at once would otherwise have its result
  // overwritten and the loop would wait for the limit.
  r->break_status = 1;
  if (protocol_send(connection, kChannelOutOfBand | kChannelTransportArea, r->oob_buffer,
                    static_cast<std::uint32_t>(wire::kBreakMessageBytes), conn_break_done))
    return;
  // A peer that takes no data would otherwise hold the session for ever.
  const std::uint32_t deadline = clock_tick() + protocol_settings().wait_limit_ms;
  // The record is fetched anew on each turn, because the wait routine or the poll may have
  // released it.
  while ((r = connection_record(connection)) && r->break_status == 1) {
    if (tick_reached(clock_tick(), deadline)) {
      // The connection is marked lost but not closed, so its owner still has to call conn_close.
      r->state = kConnLost;
      r->status = protocol_error_word(kProtocolOther, err::kConnectionLost);
      return;
    }
    if (wait_routine) wait_routine();
    conn_poll();
  }
}

StatusWord conn_set_oob_routine(std::uint32_t connection, ConnectionCompletion routine, void* user_data) {
  ConnectionRecord* r = connection_record(connection);
  if (!r) return wire::make_status_word(0, err::kInvalidConnectionId);
  if (r->state == kConnLost || r->state == kConnClosing) return r->status;
  r->oob_routine = routine;
  r->oob_user_data = user_data;
  return 0;
}

int conn_poll() {
  int n = protocol_poll_all();
  if (const std::uint32_t number = engine().ready_head) {
    ConnectionRecord* r = connection_record(number);
    if (!r) {
      ready_clear();
      return n;
    }
    ready_remove(number);
    if (r->state == kConnClosing) {
      // The channel is closed before the completion runs, and the record is released after it, so
      // the completion still finds its record. Adding 1 to the count tells cl_idle_poll that
      // something happened and keeps it from sleeping.
      protocol_close_connection(number);
      call_completion(number, r);
      release(number);
      ++n;
    }
  }
  return n;
}

void cl_idle_poll(bool may_wait) {
  if (conn_poll() == 0 && may_wait) {
    socket_wait(kIdleWaitMs);
    // The second poll handles whatever ended the wait without leaving it to the next call.
    conn_poll();
  }
}

bool conn_waits_on_socket(std::uint32_t connection) {
  switch (connection_protocol_number(connection)) {
    case kProtocolTcp:
    case kProtocolPpc:
    case kProtocolIpc:
    case kProtocolAdm:
      return true;
    default:
      return false;
  }
}

// Number 0 stands for no connection and gives null, which conn_send_break accepts as no wait
// routine.
IdleRoutine protocol_idle_hook(std::uint32_t connection) {
  return connection != 0 && conn_waits_on_socket(connection) ? sleep_on_sockets : nullptr;
}

const char* conn_protocol_name(std::uint32_t connection) { return connection_protocol_name(connection); }

}  // namespace brenvox::net
