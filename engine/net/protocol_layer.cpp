// Driver list, holds, connection table and channel routing.
#include "engine/net/protocol_layer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/ipc_driver.h"
#include "engine/net/mem/mem_driver.h"
#include "engine/net/socket_wait.h"
#include "engine/net/tcp/tcp_driver.h"
#include "engine/session/engine_state.h"
#include "engine/wire/byte_fields.h"
#include "platform/clock/clock.h"

namespace brenvox::net {
namespace {


// Carries each numbered connection from open to close over a driver channel. protocol_open takes
// the holds that register the drivers, picks one by name, opens the channel and waits for the
// server's acceptance word; a successful open keeps its holds until protocol_close_connection
// gives them back. Between the two, transfer hands buffers to the driver with the connection
// number as context, and the relays look the record up again by that number before calling the
// stored completion. Drivers, hold counts and table share one state object, created on first use
// and reached through layer_state.
constexpr std::uint32_t kAcceptanceWordBytes = 4;
// Slots added when the table is full: with eight records in use, the ninth allocation grows it to
// 16 and gets number 9.
constexpr std::size_t kTableGrowth = 8;
constexpr const char* kUnknownServer = "<Unknown Server>";

}  // namespace

// The protocol layer's drivers and connection table, held by the engine
// state from first use.
struct ProtocolLayerState {
  // Head of a singly linked list that owns its descriptors; the newest registration comes first.
  ProtocolDescriptor* drivers = nullptr;
  // The mem driver is registered while this is above zero, and the tcp and ipc drivers while
  // general_holds is. Each open channel accounts for one of both.
  int client_holds = 0;
  int general_holds = 0;
  // Indexed by connection number minus one; a null entry is a free slot. Records are allocated
  // separately, so growing the table does not move them.
  std::vector<ConnectionRecord*> table;
  // Count of non-null entries in the table; connection_release frees the table's storage when it
  // reaches zero.
  std::size_t live = 0;
  ProtocolSettings settings;
};

namespace {

ProtocolLayerState& layer_state() {
  ProtocolLayerState*& state = engine().protocol_layer;
  if (!state) state = new ProtocolLayerState;
  return *state;
}

// The -1 is just a non-zero status, because protocol_error_word answers 0 for status 0 and the
// category would be lost.
ErrorCode category_of(const ProtocolDescriptor* d) {
  return d ? wire::status_high(protocol_error_word(d->protocol_number, -1)) : 0;
}
StatusWord in_category(const ProtocolDescriptor* d, ErrorCode code) {
  return wire::make_status_word(category_of(d), code);
}

// Unregisters every descriptor but the in-process ones.
void drop_general_drivers() {
  // Walks the links rather than the nodes, so removing the head needs no special case. After a
  // removal the link already names the successor and must not advance.
  ProtocolDescriptor** link = &layer_state().drivers;
  while (*link) {
    ProtocolDescriptor* d = *link;
    if (d->protocol_number != kProtocolMem && d->protocol_number != kProtocolAdm) {
      *link = d->next;
      delete d;
    } else {
      link = &d->next;
    }
  }
}

StatusWord take_client_hold() {
  if (++layer_state().client_holds == 1) {
    ErrorCode status = 0;
    ProtocolDescriptor* d = new_protocol_descriptor(&status);
    if (!d) {
      // Undone so that the next take counts from zero again and retries the registration.
      --layer_state().client_holds;
      return wire::make_status_word(err::kCategoryInternal, status);
    }
    register_mem_protocol(d);
  }
  return 0;
}

void release_client_hold() {
  if (--layer_state().client_holds == 0) {
    if (ProtocolDescriptor* d = find_driver("mem")) unregister_driver(d);
  }
}

// May fail with the first descriptor already in the list; take_holds then clears it through
// drop_general_drivers.
ErrorCode register_general_drivers() {
  ErrorCode status = 0;
  ProtocolDescriptor* d = new_protocol_descriptor(&status);
  if (!d) return status;
  fill_tcp_descriptor(d);
  d = new_protocol_descriptor(&status);
  if (!d) return status;
  fill_ipc_descriptor(d);
  return 0;
}

// A failed take releases the client hold taken before it.
StatusWord take_holds() {
  if (StatusWord s = take_client_hold()) return s;
  if (++layer_state().general_holds == 1) {
    if (ErrorCode status = register_general_drivers()) {
      if (--layer_state().general_holds == 0) drop_general_drivers();
      release_client_hold();
      return static_cast<std::uint16_t>(status);
    }
  }
  return 0;
}

// May delete the descriptor a record points to, so a channel must be closed through its driver
// before its holds are released.
void release_holds() {
  if (--layer_state().general_holds == 0) drop_general_drivers();
  release_client_hold();
}

// Lives on protocol_open's stack while the driver holds its address and that of the word, so the
// open must not return with this receive still pending.
struct AcceptanceWait {
  std::int32_t protocol;
  bool done = false;
  std::uint8_t word[kAcceptanceWordBytes] = {};
  StatusWord local_failure = 0;
};

void acceptance_done(DriverHandle, std::uintptr_t context, std::uint32_t, ErrorCode status) {
  auto* wait = reinterpret_cast<AcceptanceWait*>(context);
  if (status) wait->local_failure = protocol_error_word(wait->protocol, status);
  wait->done = true;
}

// One turn of a wait on the drivers: a silent peer costs a sleep, not a spin.
void poll_drivers_or_sleep() {
  if (protocol_poll_all() == 0) socket_wait(kIdleWaitMs);
}

// Ends the driver's use of the buffers first, then clears the record. The holds are left to the
// caller, which releases them afterwards.
void close_channel(ConnectionRecord* r) {
  r->driver->terminate_channel(r->driver_handle);
  r->channel_state = kChannelClosed;
  r->driver = nullptr;
  r->driver_handle = 0;
}

// The stored out-of-band routine stays armed: one receive serves many messages.
void oob_send_relay(DriverHandle, std::uintptr_t context, std::uint32_t length, ErrorCode status) {
  ConnectionRecord* r = connection_record(static_cast<std::uint32_t>(context));
  if (r && r->oob_send_completion)
    r->oob_send_completion(r->connection_number, protocol_error_word(r->driver->protocol_number, status), length);
}
void oob_receive_relay(DriverHandle, std::uintptr_t context, std::uint32_t length, ErrorCode status) {
  ConnectionRecord* r = connection_record(static_cast<std::uint32_t>(context));
  if (r && r->oob_receive_completion)
    r->oob_receive_completion(r->connection_number, protocol_error_word(r->driver->protocol_number, status), length);
}

// Serves both in-band sends and receives, which share one completion slot. A canceled transfer is
// not reported.
void inband_relay(DriverHandle, std::uintptr_t context, std::uint32_t length, ErrorCode status) {
  if (status == err::kCanceled) return;
  ConnectionRecord* r = connection_record(static_cast<std::uint32_t>(context));
  if (!r || !r->inband_completion) return;
  LayerCompletion done = r->inband_completion;
  // Cleared before the call so that the completion can start the next in-band transfer; otherwise
  // transfer would answer kInProgress.
  r->inband_completion = nullptr;
  done(r->connection_number, r->driver ? protocol_error_word(r->driver->protocol_number, status) : 0, length);
}

StatusWord transfer(std::uint32_t connection, unsigned flags, std::uint8_t* buffer, std::uint32_t length,
                    LayerCompletion completion, bool sending) {
  ConnectionRecord* r = connection_record(connection);
  if (!r || r->channel_state != kChannelOpen) return in_category(r ? r->driver : nullptr, err::kIncorrectState);
  auto slot = sending ? r->driver->send_data : r->driver->receive_data;
  ErrorCode status;
  if (flags & kChannelOutOfBand) {
    (sending ? r->oob_send_completion : r->oob_receive_completion) = completion;
    status = slot(r->driver_handle, connection, buffer, length, sending ? oob_send_relay : oob_receive_relay, flags);
  } else {
    // One in-band transfer at a time, in either direction: a send is refused while a receive is
    // pending.
    if (r->inband_completion) return in_category(r->driver, err::kInProgress);
    // Stored before the driver is called, since the driver may complete inside that call and the
    // relay needs the routine.
    r->inband_completion = completion;
    status = slot(r->driver_handle, connection, buffer, length, inband_relay, flags);
    // The driver may have completed and the record may be gone by now.
    if (status && (r = connection_record(connection))) r->inband_completion = nullptr;
  }
  // Looked up again because a completion run inside the call may have released the record; without
  // one the word gets category 0.
  r = connection_record(connection);
  return protocol_error_word(r && r->driver ? r->driver->protocol_number : kProtocolOther, status);
}

}  // namespace

ProtocolSettings& protocol_settings() { return layer_state().settings; }

ConnectionRecord* connection_record(std::uint32_t number) {
  const std::vector<ConnectionRecord*>& table = layer_state().table;
  return number >= 1 && number <= table.size() ? table[number - 1] : nullptr;
}

ConnectionRecord* connection_alloc(std::uint32_t* number) {
  std::vector<ConnectionRecord*>& table = layer_state().table;
  std::size_t slot = 0;
  while (slot < table.size() && table[slot]) ++slot;
  if (slot == table.size()) table.resize(table.size() + kTableGrowth, nullptr);
  auto* r = new (std::nothrow) ConnectionRecord{};
  if (!r) return nullptr;
  table[slot] = r;
  ++layer_state().live;
  *number = static_cast<std::uint32_t>(slot + 1);
  return r;
}

// Frees the record but does not close its channel. Call protocol_close_connection first, as that
// ends the driver's work and returns the holds.
void connection_release(std::uint32_t number) {
  ConnectionRecord* r = connection_record(number);
  if (!r) return;
  delete r;
  layer_state().table[number - 1] = nullptr;
  if (--layer_state().live == 0) {
    layer_state().table.clear();
    layer_state().table.shrink_to_fit();
  }
}

ProtocolDescriptor* new_protocol_descriptor(ErrorCode* status) {
  auto* d = new (std::nothrow) ProtocolDescriptor{};
  if (!d) {
    *status = err::kCommAllocFailed;
    return nullptr;
  }
  // Linked before it is filled, so until then its name is empty and its slots are null.
  d->next = layer_state().drivers;
  layer_state().drivers = d;
  return d;
}

void unregister_driver(ProtocolDescriptor* descriptor) {
  for (ProtocolDescriptor** link = &layer_state().drivers; *link; link = &(*link)->next) {
    if (*link == descriptor) {
      *link = descriptor->next;
      delete descriptor;
      return;
    }
  }
}

// The match is exact and case-sensitive, and a null name finds nothing. With two matches, tick 7
// picks index 1, the older registration.
ProtocolDescriptor* find_driver(const char* name) {
  std::vector<ProtocolDescriptor*> matches;
  for (ProtocolDescriptor* d = layer_state().drivers; d; d = d->next)
    if (name && std::strcmp(d->name, name) == 0) matches.push_back(d);
  if (matches.empty()) return nullptr;
  // Equal drivers share the load.
  return matches[clock_tick() % matches.size()];
}

StatusWord protocol_open(const char* protocol, std::uint32_t connection, const char* address, const char* options) {
  ConnectionRecord* r = connection_record(connection);
  if (!r) return wire::make_status_word(0, err::kInvalidConnectionId);
  // Must precede find_driver: the first hold is what puts the drivers in the list.
  if (StatusWord s = take_holds()) return s;
  // Taken from the name, not from the driver, so that a failure has its family's category even
  // when no driver was found.
  const std::int32_t family = protocol_number(protocol);
  ProtocolDescriptor* d = find_driver(protocol);
  ErrorCode status = err::kProtocolNotAvailable;
  if (d) {
    if (r->channel_state != kChannelClosed) {
      // Gives back just the holds taken above; the channel already open has its own, so its driver
      // stays registered.
      release_holds();
      return in_category(r->driver, err::kIncorrectState);
    }
    r->channel_state = kChannelOpen;
    r->connection_number = connection;
    r->inband_completion = r->oob_receive_completion = r->oob_send_completion = nullptr;
    r->driver = d;
    status = d->access_service(&r->driver_handle, address, options);
    if (status) {
      r->channel_state = kChannelClosed;
      r->driver = nullptr;
    }
  }
  if (!status) {
    // The server's first four bytes, big-endian, are its verdict: zero accepts, and any other
    // value becomes the status word returned to the caller.
    AcceptanceWait wait{family};
    status = d->receive_data(r->driver_handle, reinterpret_cast<std::uintptr_t>(&wait), wait.word,
                             kAcceptanceWordBytes, acceptance_done, 0);
    if (status) {
      close_channel(r);
    } else {
      // The driver's own failure detection normally ends this wait; the
      // limit keeps a silent peer from holding the session for ever.
      const std::uint32_t deadline = clock_tick() + layer_state().settings.wait_limit_ms;
      while (!wait.done && !tick_reached(clock_tick(), deadline)) poll_drivers_or_sleep();
      // A failure reported by the driver comes first, then the time limit; the received word
      // counts only when neither applies.
      StatusWord word = wait.local_failure;
      if (!wait.done) word = protocol_error_word(family, err::kConnectionLost);
      else if (!word) word = wire::load_u32(wait.word, wire::ByteOrder::big);
      if (word == 0) return 0;
      // Terminating the channel also withdraws a receive that timed out, which would otherwise
      // write into this stack frame later.
      close_channel(r);
      release_holds();
      return word;
    }
  }
  release_holds();
  return protocol_error_word(family, status);
}

StatusWord protocol_send(std::uint32_t connection, unsigned flags, std::uint8_t* buffer, std::uint32_t length,
                         LayerCompletion completion) {
  return transfer(connection, flags, buffer, length, completion, true);
}

StatusWord protocol_receive(std::uint32_t connection, unsigned flags, std::uint8_t* buffer, std::uint32_t size,
                            LayerCompletion completion) {
  return transfer(connection, flags, buffer, size, completion, false);
}

void protocol_close_connection(std::uint32_t connection) {
  ConnectionRecord* r = connection_record(connection);
  // A second close does nothing, so the holds are not released twice.
  if (!r || r->channel_state != kChannelOpen) return;
  r->connection_number = 0;
  // Cleared before the channel ends, so a relay run during the termination finds no routine to
  // call.
  r->inband_completion = r->oob_receive_completion = r->oob_send_completion = nullptr;
  close_channel(r);
  release_holds();
}

StatusWord protocol_server_name(std::uint32_t connection, char* buffer, std::size_t size) {
  ConnectionRecord* r = connection_record(connection);
  if (!r || r->channel_state != kChannelOpen) return in_category(r ? r->driver : nullptr, err::kIncorrectState);
  if (size == 0) return 0;
  // Leaves room for the terminator: a size of 8 gives "<Unknow" and a zero byte, and 17 or more
  // gives the full name.
  const std::size_t n = std::min(size - 1, std::strlen(kUnknownServer));
  std::memcpy(buffer, kUnknownServer, n);
  buffer[n] = '\0';
  return 0;
}

const char* connection_protocol_name(std::uint32_t connection) {
  ConnectionRecord* r = connection_record(connection);
  return r && r->driver ? r->driver->name : nullptr;
}

std::int32_t connection_protocol_number(std::uint32_t connection) {
  ConnectionRecord* r = connection_record(connection);
  return r && r->driver ? r->driver->protocol_number : kProtocolOther;
}

int protocol_poll_all() {
  int n = 0;
  for (ProtocolDescriptor* d = layer_state().drivers; d; d = d->next)
    if (d->poll) n += d->poll();
  return n;
}

}  // namespace brenvox::net
