// The IPC protocol's data transfer and its dispatcher.
#include <poll.h>

#include <cstring>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/ipc_channel.h"
#include "engine/wire/protocol_errors.h"
#include "platform/clock/clock.h"
#include "platform/shm/own_process.h"

namespace brenvox::net::ipc {

namespace {
// Moves messages to and from peer processes through shared blocks and a queue. send_data and
// receive_data record an operation on the channel; send_message copies its bytes into a run of
// blocks, posts the run to the peer's slot and wakes the peer, and what cannot go yet waits in
// retries_. poll drives the rest: it checks for dead peers, empties the queue and passes messages
// to handle_message, which ends the matching operation through complete or fail_channel.
// Completions run inside these calls and may change the channel, so a channel pointer is looked up
// again, or left alone, after one.
constexpr std::uint32_t kMsPerSecond = 1000;

// Clears an operation's completion before calling it, so that the call may
// post the next one.
void complete(DriverHandle handle, Operation& op, std::uint32_t length, ErrorCode result, Transfer next_state) {
  const DriverCompletion done = op.completion;
  const std::uintptr_t user_data = op.user_data;
  op.state = next_state;
  op.completion = nullptr;
  if (done) done(handle, user_data, length, result);
}
}  // namespace

// Tries the send at once, so the completion may run before this returns 0. The bytes are not
// copied here: the buffer must stay valid until the completion, because retries read from it.
ErrorCode IpcProtocol::send_data(DriverHandle handle, std::uintptr_t user_data, const std::uint8_t* buffer,
                                std::uint32_t length, DriverCompletion completion, bool out_of_band) {
  Channel* c = channel(handle);
  if (!c) return err::kInvalidProtocolId;
  if (c->failed() || c->closing != Closing::open) return err::kConnectionLost;
  // An empty message would take no block run and never go out.
  if (length == 0) return err::kIncorrectState;
  Operation& op = out_of_band ? c->oob_send : c->in_band;
  // In-band sends and receives share c->in_band, so a send while a receive is posted is refused
  // too. The misuse ends the whole channel, not just this call.
  if (op.state != Transfer::idle) {
    fail_channel(handle, err::kIncorrectState);
    return err::kIncorrectState;
  }
  // The length counts down as pieces go out, while the total keeps the full size to report to the
  // completion.
  op = Operation{Transfer::sending, user_data, completion, nullptr, buffer, length, length};
  const std::uint8_t kind = out_of_band ? kOutOfBandData : kInBandLast;
  if (!send_message(handle, kind)) retries_.push_back(Retry{kind, handle});
  return 0;
}

bool IpcProtocol::post_to_peer(const Channel& c, std::uint8_t kind, int block, std::uint32_t word2) {
  return queue_.post(c.peer_slot, static_cast<std::uint32_t>(c.peer_handle), kind, block, word2) == kQueuePosted;
}

// Comes after the post, so that a woken peer finds the message. A peer that shows on the board as
// looking at its queue is not signalled. False means that the peer's entry is not in use, or that
// the signal failed and the peer no longer runs.
bool IpcProtocol::wake_peer(const Channel& c) {
  if (board_.looking(c.peer_slot)) return true;
  return processes_.signal(c.peer_process);
}

void IpcProtocol::QueueLook::announce(SpinClock::time_point until) {
  protocol_.board_.announce(protocol_.own_slot_, until);
}

void IpcProtocol::QueueLook::withdraw() { protocol_.board_.withdraw(protocol_.own_slot_); }

bool IpcProtocol::QueueLook::ready() const { return protocol_.queue_.has_messages(protocol_.own_slot_); }

// Gives 1 when a wake-up was taken, 0 when none came in time and -1 without a descriptor. A taken
// wake-up stays noted in wake_taken_, even if a later wait times out, until poll reads and clears
// it.
int IpcProtocol::QueueLook::wait_taking(int timeout_ms) {
  if (protocol_.signal_.fd() < 0) return -1;
  const bool taken = protocol_.signal_.wait(timeout_ms);
  protocol_.wake_taken_ = protocol_.wake_taken_ || taken;
  return taken ? 1 : 0;
}

// True means nothing is left to try, which includes a channel that is gone or has failed; false
// tells the caller to keep the entry in retries_. One call sends one run at most.
bool IpcProtocol::send_message(DriverHandle handle, std::uint8_t kind) {
  Channel* c = channel(handle);
  if (!c) return true;
  if (kind == kTerminate) {
    if (post_to_peer(*c, kTerminate, kNoBlock, 0)) wake_peer(*c);
    return true;
  }
  if (kind != kOutOfBandData && kind != kInBandLast) return true;
  Operation& op = kind == kOutOfBandData ? c->oob_send : c->in_band;
  // A retry can outlive its operation, because fail_channel changes the state but leaves retries_
  // alone.
  if (op.state != Transfer::sending) return true;
  std::uint32_t granted = 0;
  const int run = blocks_.alloc(static_cast<std::int32_t>(op.length), &granted);
  if (run == kNoBlock) return false;
  std::uint8_t piece_kind = kind;
  // With 10000 bytes to send and a run of 6000 granted, the first 6000 go as kInBandPiece and the
  // call returns false. The retry sends the other 4000 as kInBandLast, and the completion is told
  // 10000.
  if (granted < op.length) {
    // Out-of-band notices are never split.
    if (kind == kOutOfBandData) {
      blocks_.free_run(run, static_cast<std::int32_t>(granted));
      return false;
    }
    piece_kind = kInBandPiece;
  }
  std::memcpy(blocks_.block_address(run), op.data, granted);
  const int posted = queue_.post(c->peer_slot, static_cast<std::uint32_t>(c->peer_handle), piece_kind, run, granted);
  if (posted == kQueuePosted && wake_peer(*c)) {
    if (piece_kind == kInBandPiece) {
      op.data += granted;
      op.length -= granted;
      return false;
    }
    complete(handle, op, op.total, 0, Transfer::idle);
    return true;
  }
  // A full queue is only a delay while the peer runs. The run is given back meanwhile, so waiting
  // sends do not hold blocks, and the retry allocates and copies again.
  if (posted == kQueueFull && processes_.alive(c->peer_process)) {
    blocks_.free_run(run, static_cast<std::int32_t>(granted));
    return false;
  }
  // A posted message owns its run (the queue frees it with the message); an
  // unposted one is freed here.
  if (posted != kQueuePosted) blocks_.free_run(run, static_cast<std::int32_t>(granted));
  fail_channel(handle, err::kConnectionLost);
  return true;
}

// Posts a receive, or answers it at once from c->waiting, in which case the completion runs before
// the return. The buffer must stay valid until the receive ends.
ErrorCode IpcProtocol::receive_data(DriverHandle handle, std::uintptr_t user_data, std::uint8_t* buffer,
                                   std::uint32_t size, DriverCompletion completion, bool out_of_band) {
  Channel* c = channel(handle);
  if (!c) return err::kInvalidProtocolId;
  if (c->closing != Closing::open || c->failed()) return err::kConnectionLost;
  if (out_of_band) {
    // A new out-of-band receive replaces a posted one, which is cancelled.
    if (c->oob_receive.state == Transfer::posted) complete(handle, c->oob_receive, 0, err::kCanceled, Transfer::idle);
    // The cancelled receive's completion may have closed the channel, so the old pointer cannot be
    // used.
    if (!(c = channel(handle))) return err::kConnectionLost;
    c->oob_receive = Operation{Transfer::posted, user_data, completion, buffer, nullptr, size, 0};
    return 0;
  }
  if (c->in_band.state == Transfer::sending) {
    fail_channel(handle, err::kIncorrectState);
    return err::kIncorrectState;
  }
  if (c->waiting.empty()) {
    c->in_band = Operation{Transfer::posted, user_data, completion, buffer, nullptr, size, 0};
    return 0;
  }
  std::vector<std::uint8_t> message = std::move(c->waiting.front());
  c->waiting.pop_front();
  // The error goes back as the return value, so no completion runs for this receive.
  if (message.size() > size) {
    c->in_band.state = Transfer::failed;
    return err::kReceiveBufferTooSmall;
  }
  std::memcpy(buffer, message.data(), message.size());
  // Filled in only so that complete finds the completion and user data to call; it sets the state
  // back to idle.
  c->in_band = Operation{Transfer::posted, user_data, completion, buffer, nullptr, size, 0};
  complete(handle, c->in_band, static_cast<std::uint32_t>(message.size()), 0, Transfer::idle);
  return 0;
}

// Ends all three operations of a channel but calls one completion at most: the in-band one if
// pending, else that of an out-of-band send, else that of a posted out-of-band receive. The
// channel object itself stays.
void IpcProtocol::fail_channel(DriverHandle handle, ErrorCode result) {
  Channel* c = channel(handle);
  if (!c || c->failed() || c->oob_send.state == Transfer::failed || c->oob_receive.state == Transfer::failed) return;
  Operation* pending = nullptr;
  if (c->in_band.state == Transfer::sending || c->in_band.state == Transfer::posted) pending = &c->in_band;
  else if (c->oob_send.state == Transfer::sending) pending = &c->oob_send;
  else if (c->oob_receive.state == Transfer::posted) pending = &c->oob_receive;
  // Copied before the states change and called last, so a completion that leads back here finds
  // the channel failed and causes no second call.
  const Operation taken = pending ? *pending : Operation{};
  c->in_band.state = c->oob_send.state = c->oob_receive.state = Transfer::failed;
  c->in_band.completion = c->oob_send.completion = c->oob_receive.completion = nullptr;
  if (taken.completion) taken.completion(handle, taken.user_data, 0, result);
}

void IpcProtocol::retry_pass() {
  // The starting size bounds the pass: an entry put back at the end waits for the next pass
  // instead of being tried forever.
  for (std::size_t n = retries_.size(); n > 0 && !retries_.empty(); --n) {
    const Retry r = retries_.front();
    retries_.pop_front();
    if (!send_message(r.handle, r.kind)) retries_.push_back(r);
  }
}

// Copies a run into private memory and gives it back, whether or not its size fits, so no shared
// blocks are held when completions run. The size comes from the message and is checked before the
// copy.
bool IpcProtocol::take_run(const QueuedMessage& m, std::vector<std::uint8_t>* out) {
  const bool fits = blocks_.run_fits(m.block, m.word2);
  if (fits) out->assign(blocks_.block_address(m.block), blocks_.block_address(m.block) + m.word2);
  free_run(m);
  return fits;
}

void IpcProtocol::free_run(const QueuedMessage& m) {
  if (m.block != kNoBlock) blocks_.free_run(m.block, static_cast<std::int32_t>(m.word2));
}

// Does its work once per period. With dead_check_period_s at 30, the next check is due 30000 ticks
// on; a next_dead_check_ of 0 means that none has been set yet.
void IpcProtocol::check_dead_peers() {
  const std::uint32_t now = clock_tick();
  if (next_dead_check_ == 0) next_dead_check_ = now + settings_.dead_check_period_s * kMsPerSecond;
  if (!tick_reached(now, next_dead_check_)) return;
  next_dead_check_ = now + settings_.dead_check_period_s * kMsPerSecond;
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    Channel* c = handles_[i].channel.get();
    if (!c || c->closing == Closing::by_peer) continue;
    // Only a peer silent for a whole period is asked about.
    if (c->missed_checks != 0 && c->closing == Closing::open && !processes_.alive(c->peer_process)) {
      // Marked first, so that the completion run by fail_channel already finds the channel closing
      // and later checks skip it. c is not used after that call, which may have freed it.
      c->closing = Closing::by_peer;
      fail_channel(c->own_handle, err::kConnectionLost);
      continue;
    }
    // Data and keep-alives set the count back to 0. It stops at 255, since a wrap to 0 would make
    // a silent peer look recently heard.
    if (c->missed_checks < 0xFF) ++c->missed_checks;
  }
}

// Gives the number of messages handled, without keep-alives, or 1 when called from within a
// running poll. It waits only if nothing was handled, and what ends the wait is read by the next
// poll.
int IpcProtocol::poll(double seconds, SignalSeen seen) {
  if (polling_) return 1;
  polling_ = true;
  lookup_step();
  int handled = 0;
  if (publishing() || client_channels_ > 0) {
    check_dead_peers();
    retry_pass();
    // Wake-ups are read before the queue, so one that comes later stays set.
    // They are read only when messages wait, when the caller's wait saw them,
    // or, with no word from the caller, when the last poll found no messages
    // either; so a wake-up that came after its message was taken wakes the
    // process once more at most. A wake-up the wait took came before the
    // messages now read, and spares the drain's system call while there
    // are messages for it; one taken for nothing means more may be stale.
    const bool has_messages = queue_.has_messages(own_slot_);
    if (std::exchange(wake_taken_, false) ? !has_messages
                                          : has_messages || seen == SignalSeen::set ||
                                                (seen == SignalSeen::unknown && queue_was_empty_))
      signal_.drain();
    queue_was_empty_ = true;
    for (;;) {
      QueuedMessage m;
      const int rc = queue_.receive(own_slot_, &m);
      if (rc == kQueueEmpty) break;
      queue_was_empty_ = false;
      // This includes kQueuePurged: messages to this slot were dropped, so the channels cannot go
      // on. The loop reads each entry afresh because completions may free channels.
      if (rc < 0) {
        for (std::size_t i = 0; i < handles_.size(); ++i)
          if (handles_[i].channel) fail_channel(handles_[i].channel->own_handle, err::kConnectionLost);
        break;
      }
      if (m.kind != kNoEffect && m.kind != kKeepAlive) ++handled;
      // receive has just put a node back on the free list, so a send held up by a full queue may
      // go now.
      retry_pass();
      handle_message(m);
      if (m.kind == kConnectReply) {
        // What follows the reply waits for the next poll; the signal says so.
        shm::set_process_signal(shm::own_pid());
        break;
      }
      // The message may have ended the last use of the queue, so the loop stops before reading it
      // again. polling_ must be cleared on this way out too, or later polls would do nothing.
      if (!publishing() && client_channels_ == 0) {
        polling_ = false;
        return handled;
      }
    }
    retry_pass();
  }
  if (seconds > 0 && handled == 0) wait_for_signal(static_cast<int>(seconds * kMsPerSecond));
  polling_ = false;
  return handled;
}

// Only looks at the descriptor and takes nothing, so the signal stays set for poll to drain.
// Without a descriptor it just sleeps; a time-out and an error both give false.
bool IpcProtocol::wait_for_signal(int ms) {
  if (signal_.fd() < 0) {
    ::poll(nullptr, 0, ms);
    return false;
  }
  pollfd p{signal_.fd(), POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

// Outside the connect kinds and kNoEffect, word1 names the receiving channel. A message that finds
// no channel or has an unknown kind must still give back its run.
void IpcProtocol::handle_message(const QueuedMessage& m) {
  if (m.kind == kConnectRequest) return on_connect_request(m);
  if (m.kind == kConnectReply) {
    reply_result_ = static_cast<ErrorCode>(m.word2 & 0xFFFF);
    reply_handle_ = m.word1;
    reply_arrived_ = true;
    return;
  }
  if (m.kind == kNoEffect) return;
  Channel* c = channel(m.word1);
  if (!c) return free_run(m);
  switch (m.kind) {
    case kKeepAlive:
      c->missed_checks = 0;
      return;
    case kOutOfBandData:
      return on_out_of_band(*c, m);
    case kInBandLast:
    case kInBandPiece:
      return on_in_band(*c, m);
    case kTerminate:
      // The first notice from the peer fails the channel but keeps it. If the channel was already
      // closing, nothing more is expected and it is freed.
      if (c->closing == Closing::open) {
        c->closing = Closing::by_peer;
        fail_channel(m.word1, err::kConnectionLost);
      } else {
        free_channel(m.word1);
      }
      return;
    default:
      free_run(m);
  }
}

// Here word1 is the requester's handle and word2 its queue slot. The reply is posted before accept
// runs, so data that accept sends lands behind it in the requester's slot.
void IpcProtocol::on_connect_request(const QueuedMessage& m) {
  std::vector<std::uint8_t> request;
  const std::uint32_t requester_slot = m.word2;
  // The run of a request is named by its slot word; its size is fixed.
  const bool fits = blocks_.run_fits(m.block, kConnectRequestBytes);
  if (fits) {
    request.assign(blocks_.block_address(m.block), blocks_.block_address(m.block) + kConnectRequestBytes);
    blocks_.free_run(m.block, kConnectRequestBytes);
  }
  auto refuse = [&](ErrorCode result) {
    queue_.post(requester_slot, 0, kConnectReply, kNoBlock, static_cast<std::uint32_t>(static_cast<std::int32_t>(result)));
  };
  if (!fits) return refuse(err::kInvalidSharedBlock);
  const int protocol = request[kRequestProtocol];
  // A service published only to be listed (a TCP server's) takes no connection.
  if (protocol >= kServiceSlots || services_[protocol].entry == 0 || !services_[protocol].accept)
    return refuse(err::kCouldNotAccept);
  const DriverHandle own = new_channel(m.word1, requester_slot, protocol);
  if (own == 0) return refuse(err::kCouldNotAccept);
  if (queue_.post(requester_slot, static_cast<std::uint32_t>(own), kConnectReply, kNoBlock, 0) != kQueuePosted) {
    free_channel(own);
    return;
  }
  wake_peer(*channel(own));
  const Service& s = services_[protocol];
  if (s.accept) s.accept(own, s.user_data);
}

void IpcProtocol::on_out_of_band(Channel& c, const QueuedMessage& m) {
  c.missed_checks = 0;
  // Copied now, because a completion may free the channel that c refers to.
  const DriverHandle handle = c.own_handle;
  if (c.closing != Closing::open || c.failed()) return free_run(m);
  std::vector<std::uint8_t> data;
  const bool ok = take_run(m, &data);
  Operation& r = c.oob_receive;
  if (r.state != Transfer::posted) return;  // nobody asked: dropped
  if (!ok || data.size() > r.length) {
    complete(handle, r, 0, ok ? err::kReceiveBufferTooSmall : err::kInvalidSharedBlock, Transfer::idle);
    return;
  }
  std::memcpy(r.buffer, data.data(), data.size());
  // An out-of-band receive stays posted for the next notice.
  r.completion(handle, r.user_data, static_cast<std::uint32_t>(data.size()), 0);
}

// Gathers pieces in c.collected until kInBandLast, so a receive gets its message whole, and one
// that is too large is noticed before a byte reaches the buffer.
void IpcProtocol::on_in_band(Channel& c, const QueuedMessage& m) {
  c.missed_checks = 0;
  const DriverHandle handle = c.own_handle;
  if (c.closing != Closing::open || c.failed()) return free_run(m);
  std::vector<std::uint8_t> piece;
  if (!take_run(m, &piece)) return fail_channel(handle, err::kInvalidSharedBlock);
  c.collected.insert(c.collected.end(), piece.begin(), piece.end());
  if (m.kind == kInBandPiece) return;
  std::vector<std::uint8_t> message = std::move(c.collected);
  // A moved-from vector has no guaranteed content; the next message must start from an empty one.
  c.collected.clear();
  if (c.in_band.state != Transfer::posted) {
    // Kept in order until a receive is posted.
    c.waiting.push_back(std::move(message));
    return;
  }
  if (message.size() > c.in_band.length) return fail_channel(handle, err::kReceiveBufferTooSmall);
  std::memcpy(c.in_band.buffer, message.data(), message.size());
  complete(handle, c.in_band, static_cast<std::uint32_t>(message.size()), 0, Transfer::idle);
}

}  // namespace brenvox::net::ipc
