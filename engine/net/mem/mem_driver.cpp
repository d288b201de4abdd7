// Slots, transfers and the poll of the mem driver.
#include "engine/net/mem/mem_driver.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/mem/inprocess_server.h"
#include "engine/net/protocol_numbers.h"
#include "engine/session/engine_state.h"
#include "engine/wire/oob_message.h"

namespace brenvox::net {
namespace {


// The buffer belongs to the caller and is used by a later poll, so it must stay valid until the
// completion runs.
struct Transfer {
  std::uintptr_t context = 0;
  DriverCompletion completion = nullptr;  // set while the transfer is pending
  std::uint8_t* buffer = nullptr;
  std::uint32_t size = 0;  // receive: room; send: length
  std::uint32_t reported = 0;  // send: the length to report
};

struct MemSlot {
  std::unique_ptr<InprocessPeer> peer;
  Transfer oob_receive, in_receive, send;
  // Stream of the pending send, noted by mem_send for the poll that delivers it.
  bool send_out_of_band = false;
  bool closed = false;  // closed during a poll; freed when the poll ends
};

}  // namespace

// The mem driver's slots, held by the engine state from first use.
struct MemDriverState {
  // Held by pointer, so a slot keeps its address when a completion opens a channel and the table
  // grows during a poll.
  std::vector<std::unique_ptr<MemSlot>> slots;  // slot number = index + 1
  InprocessServer* server = nullptr;
  bool polling = false;
};

namespace {

MemDriverState& mem_state() {
  MemDriverState*& state = engine().mem_driver;
  if (!state) state = new MemDriverState;
  return *state;
}

// Handle 0, a handle past the table, an empty slot and a closed one all give null. With three
// slots, 1 to 3 are looked up and 4 is refused.
MemSlot* slot_of(DriverHandle h) {
  MemSlot* s = h >= 1 && h <= mem_state().slots.size() ? mem_state().slots[h - 1].get() : nullptr;
  return s && !s->closed ? s : nullptr;
}

// Only empty entries at the end are removed, since a handle is a position. With channels 1 to 3,
// closing 2 leaves a gap; closing 3 then shrinks the table to one entry.
void free_closed_slots() {
  for (auto& s : mem_state().slots)
    if (s && s->closed) s.reset();
  while (!mem_state().slots.empty() && !mem_state().slots.back()) mem_state().slots.pop_back();
}

// Clears a pending transfer, then completes it.
void complete(DriverHandle h, Transfer& t, std::uint32_t length, ErrorCode status) {
  // The completion may post the next transfer into this same place; clearing the field after the
  // call would erase it.
  DriverCompletion done = t.completion;
  t.completion = nullptr;
  done(h, t.context, length, status);
}

// Skips the transport area at the front, so that the peer neither sees it nor writes into it.
void adjust_for_transport_area(std::uint8_t*& buffer, std::uint32_t& size, unsigned flags) {
  if (flags & kChannelTransportArea) {
    buffer += wire::kMessageTransportBytes;
    size -= static_cast<std::uint32_t>(wire::kMessageTransportBytes);
  }
}

ErrorCode mem_connect(DriverHandle* out, const char*, const char*) {
  if (!mem_state().server) return err::kNotPublished;
  std::unique_ptr<InprocessPeer> peer = mem_state().server->connect();
  // Tested before a slot is taken, so a refused connection leaves the table as it was.
  if (!peer) return err::kNotPublished;
  auto slot = std::make_unique<MemSlot>();
  slot->peer = std::move(peer);
  // The lowest free position is reused, so a handle may come back after its channel was closed.
  std::size_t i = 0;
  while (i < mem_state().slots.size() && mem_state().slots[i]) ++i;
  if (i == mem_state().slots.size()) mem_state().slots.emplace_back();
  mem_state().slots[i] = std::move(slot);
  *out = i + 1;
  return 0;
}

ErrorCode mem_close(DriverHandle h) {
  MemSlot* s = slot_of(h);
  if (!s) return err::kInvalidConnectionId;
  // From here on slot_of no longer finds the channel. Transfers still pending are dropped without
  // their completions being called.
  s->closed = true;
  // A completion may close a channel while the poll walks the table.
  if (!mem_state().polling) free_closed_slots();
  return 0;
}

ErrorCode check_slot(MemSlot* s, DriverCompletion completion) {
  if (!s) return err::kInvalidConnectionId;
  // A connection the server has ended still accepts calls while messages are queued on either
  // stream, so the client can fetch what was sent before the end.
  if (s->peer->closed() && !s->peer->front(false) && !s->peer->front(true)) return err::kConnectionLost;
  if (!completion) return err::kInvalidCompletion;
  return 0;
}

ErrorCode mem_receive(DriverHandle h, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t size,
                     DriverCompletion completion, unsigned flags) {
  MemSlot* s = slot_of(h);
  if (ErrorCode e = check_slot(s, completion)) return e;
  adjust_for_transport_area(buffer, size, flags);
  Transfer& t = flags & kChannelOutOfBand ? s->oob_receive : s->in_receive;
  // A pending in-band receive is refused a second one, whereas a new out-of-band receive replaces
  // the posted one.
  if (!(flags & kChannelOutOfBand) && t.completion) return err::kInProgress;
  t = {context, completion, buffer, size, 0};
  return 0;
}

ErrorCode mem_send(DriverHandle h, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t length,
                  DriverCompletion completion, unsigned flags) {
  MemSlot* s = slot_of(h);
  if (ErrorCode e = check_slot(s, completion)) return e;
  if (s->send.completion) return err::kInProgress;
  // Taken before the adjustment: a send of 100 bytes reports 100, though the peer gets fewer when
  // the transport area is included.
  const std::uint32_t reported = length;
  adjust_for_transport_area(buffer, length, flags);
  s->send = {context, completion, buffer, length, reported};
  s->send_out_of_band = flags & kChannelOutOfBand;
  return 0;
}

// Moves one waiting server message into its posted receive; true when
// something happened.
bool hand_to_client(DriverHandle h, MemSlot* s, bool oob) {
  Transfer& t = oob ? s->oob_receive : s->in_receive;
  const std::vector<std::uint8_t>* m = s->peer->front(oob);
  // Without a posted receive the message stays queued for a later poll.
  if (!m || !t.completion) return false;
  const auto length = static_cast<std::uint32_t>(m->size());
  // A message too long for the buffer is discarded, not cut, and ends the receive, even an
  // out-of-band one.
  if (length > t.size) {
    s->peer->pop(oob);
    complete(h, t, 0, err::kReceiveBufferTooSmall);
    return true;
  }
  std::memcpy(t.buffer, m->data(), length);
  // Popped before the completion runs, so the message is already off the queue whatever the
  // completion does. It must not be read after this.
  s->peer->pop(oob);
  if (oob) {
    // An out-of-band receive stays posted.
    t.completion(h, t.context, length, 0);
  } else {
    complete(h, t, length, 0);
  }
  return true;
}

int mem_poll() {
  mem_state().polling = true;
  int served = 0;
  // The size is read anew each round, as completions may add channels.
  for (std::size_t i = 0; i < mem_state().slots.size(); ++i) {
    const DriverHandle h = i + 1;
    MemSlot* s = slot_of(h);
    if (!s) continue;
    if (s->send.completion) {
      // Delivered before the completion, which gives the buffer back to the caller. Anything the
      // server queues at once can be handed over further down in this same poll.
      s->peer->deliver(s->send_out_of_band, {s->send.buffer, s->send.size});
      ++served;
      complete(h, s->send, s->send.reported, 0);
    }
    // The slot is looked up again before each step because the completion before it may have
    // closed the channel.
    if ((s = slot_of(h))) s->peer->poll();
    if ((s = slot_of(h)) && hand_to_client(h, s, false)) ++served;
    if ((s = slot_of(h)) && hand_to_client(h, s, true)) ++served;
    // The loss is reported only after the in-band messages are drained. One receive is failed per
    // poll, the in-band one first, and neither adds to the count returned.
    if ((s = slot_of(h)) && s->peer->closed() && !s->peer->front(false)) {
      if (s->in_receive.completion) complete(h, s->in_receive, 0, err::kConnectionLost);
      else if (s->oob_receive.completion) complete(h, s->oob_receive, 0, err::kConnectionLost);
    }
  }
  mem_state().polling = false;
  free_closed_slots();
  return served;
}

}  // namespace

// Affects later connects only; open channels keep the peers they have.
void set_inprocess_server(InprocessServer* server) { mem_state().server = server; }
InprocessServer* inprocess_server() { return mem_state().server; }

void register_mem_protocol(ProtocolDescriptor* d) {
  std::strcpy(d->name, "mem");
  d->protocol_number = kProtocolMem;
  d->poll = mem_poll;
  d->access_service = mem_connect;
  d->terminate_channel = mem_close;
  d->send_data = mem_send;
  d->receive_data = mem_receive;
}

}  // namespace brenvox::net
