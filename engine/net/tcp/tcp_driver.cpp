// The tcp driver's channels, frames, keep-alives and poll.
#include "engine/net/tcp/tcp_driver.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/protocol_numbers.h"
#include "engine/net/socket_wait.h"
#include "engine/net/tcp/tcp_address.h"
#include "engine/session/engine_state.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/frame_header.h"
#include "engine/wire/message_header.h"
#include "platform/clock/clock.h"

namespace brenvox::net {
namespace {

using wire::FrameKind;

constexpr std::size_t kMaxChannels = 64;
constexpr int kConnectWaitMs = 20000;
constexpr std::uint32_t kKeepAlivePassMs = 30000;
// Replies are read into a per-channel inbox, header and body in one
// receive; a body at least this long goes straight to its buffer instead.
constexpr std::size_t kInboxBytes = 16 * 1024;
constexpr std::size_t kMaxReceive = 32000;
constexpr std::size_t kSendShrink = 1024;
// A partly written control frame is finished within this time or fails.
constexpr int kControlFrameWaitMs = 1000;

enum StreamState : std::uint32_t {
  kBodyInProgress = 0,  // send: body being written
  kHeaderPending = 1,
  kWaitingForOther = 2,
  kReadingBody = 3,
  kFrameWaiting = 4,
  kPosted = 5,
  kIdle = 7,
};

struct Operation {
  std::uint32_t state = kIdle;
  unsigned flags = 0;
  std::uintptr_t context = 0;
  std::uint32_t length = 0;  // send: as given; receive: the frame's body length
  std::uint32_t size = 0;    // receive: usable size
  std::uint8_t* buffer = nullptr;
  DriverCompletion completion = nullptr;
};

struct TcpChannel {
  std::string host;
  std::string service;
  ErrorCode error = 0;
  int socket = -1;
  bool watch_read = true;
  bool watch_write = false;
  std::uint8_t* read_ptr = nullptr;
  std::uint32_t pending = 0;  // body bytes still to come of the frame being read
  const std::uint8_t* write_ptr = nullptr;
  std::uint32_t write_left = 0;
  Operation in_recv, in_send, oob_recv, oob_send;
  std::uint8_t idle_ticks = 0;
  // Bytes received and not yet delivered: [inbox_start, inbox_end).
  std::unique_ptr<std::uint8_t[]> inbox = std::make_unique<std::uint8_t[]>(kInboxBytes);
  std::uint32_t inbox_start = 0;
  std::uint32_t inbox_end = 0;
  // Bytes a wait's read took that the poll has yet to deliver; whether that
  // read filled all the room it had, so that more may wait in the socket.
  bool taken = false;
  bool taken_all_asked = false;
  int wait_ms = 0;  // the receive time limit set on the socket, 0: none yet
};

// The sleep of a wait that watches only one channel's socket, for reading:
// a read that blocks up to the wait's time limit, so that a reply costs the
// client one system call instead of a poll and a read.
class TcpTaker final : public SpinLook {
 public:
  int fd() const override;
  void announce(SpinClock::time_point) override {}
  void withdraw() override {}
  // Bytes taken before and not yet delivered end any wait at once.
  bool ready() const override;
  int wait_taking(int timeout_ms) override;
  int try_taking() override;

 private:
  // One read of the channel's socket with flags: 1 when it took bytes or
  // found the end or an error, 0 when nothing came, -1 when it cannot read.
  static int take(TcpChannel* c, int flags);
};

}  // namespace

// The tcp driver's channels, held by the engine state from first use.
struct TcpDriverState {
  std::vector<std::unique_ptr<TcpChannel>> channels;  // handle = index + 1
  std::uint32_t next_keep_alive = 0;
  bool keep_alive_started = false;
  // Set when an in-band message has just gone out: the next poll leaves
  // its look to the socket wait (see tcp_poll).
  bool request_just_sent = false;
  TcpTaker taker;
};

namespace {

TcpDriverState& tcp_state() {
  TcpDriverState*& state = engine().tcp_driver;
  if (!state) state = new TcpDriverState;
  return *state;
}

TcpChannel* channel_of(DriverHandle h) {
  return h >= 1 && h <= tcp_state().channels.size() ? tcp_state().channels[h - 1].get() : nullptr;
}

void set_watch(TcpChannel* c, bool read, bool write) {
  if (c->watch_read != read) {
    read ? socket_watch(c->socket, true, false) : socket_unwatch(c->socket, true, false);
    c->watch_read = read;
  }
  if (c->watch_write != write) {
    write ? socket_watch(c->socket, false, true) : socket_unwatch(c->socket, false, true);
    c->watch_write = write;
  }
}

// A socket error on an open channel means the connection is gone: it fails
// as lost, and errno values never reach the engine's callers.

// Completes exactly one pending operation with the failure; later calls
// fail the next one.
void fail_channel(DriverHandle h, TcpChannel* c, ErrorCode error) {
  set_watch(c, false, false);
  c->error = error;
  for (Operation* op : {&c->in_recv, &c->in_send, &c->oob_recv, &c->oob_send}) {
    const bool pending = op == &c->in_recv ? op->state == kPosted || op->state == kReadingBody : op->state != kIdle;
    if (pending && op->completion) {
      op->state = kIdle;
      op->completion(h, op->context, 0, error);
      return;
    }
  }
}

enum class ControlResult { sent, blocked, failed };

// Writes a 4-byte control header at once: retried while it is partly out.
ControlResult send_control(int socket, const std::uint8_t* header) {
  std::size_t done = 0;
  while (done < wire::kFrameHeaderBytes) {
    const ssize_t n = ::send(socket, header + done, wire::kFrameHeaderBytes - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
      if (done == 0) return ControlResult::blocked;
      pollfd p{socket, POLLOUT, 0};
      if (::poll(&p, 1, kControlFrameWaitMs) <= 0) return ControlResult::failed;
      continue;
    }
    return ControlResult::failed;
  }
  return ControlResult::sent;
}

bool send_control_frame(int socket, FrameKind kind) {
  std::uint8_t header[wire::kFrameHeaderBytes];
  wire::write_frame_header(header, kind, 0);
  return send_control(socket, header) == ControlResult::sent;
}

void continue_writing(DriverHandle h, TcpChannel* c);

void start_frame(DriverHandle h, TcpChannel* c, bool oob) {
  Operation& op = oob ? c->oob_send : c->in_send;
  Operation& other = oob ? c->in_send : c->oob_send;
  if (other.state == kBodyInProgress) {
    op.state = kWaitingForOther;
    return;
  }
  const FrameKind kind = oob ? FrameKind::out_of_band : FrameKind::in_band;
  if (op.flags & kChannelTransportArea) {
    wire::write_frame_header(op.buffer + 4, kind, op.length - static_cast<std::uint32_t>(wire::kMessageTransportBytes));
    c->write_ptr = op.buffer + 4;
    c->write_left = op.length - 4;
  } else {
    op.state = kHeaderPending;
    std::uint8_t header[wire::kFrameHeaderBytes];
    wire::write_frame_header(header, kind, op.length);
    const ControlResult r = send_control(c->socket, header);
    if (r == ControlResult::failed) return fail_channel(h, c, err::kConnectionLost);
    if (r == ControlResult::blocked) return set_watch(c, c->watch_read, true);
    c->write_ptr = op.buffer;
    c->write_left = op.length;
  }
  op.state = kBodyInProgress;
  set_watch(c, c->watch_read, true);
  continue_writing(h, c);
}

void continue_writing(DriverHandle h, TcpChannel* c) {
  Operation& op = c->in_send.state == kBodyInProgress ? c->in_send : c->oob_send;
  const bool oob = &op == &c->oob_send;
  std::size_t attempt = c->write_left;
  while (c->write_left > 0) {
    const ssize_t n = ::send(c->socket, c->write_ptr, std::min<std::size_t>(attempt, c->write_left),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
        if (attempt > kSendShrink) {
          attempt -= kSendShrink;
          continue;
        }
        return;  // the poll goes on when the socket is writable
      }
      return fail_channel(h, c, err::kConnectionLost);
    }
    c->write_ptr += n;
    c->write_left -= static_cast<std::uint32_t>(n);
  }
  set_watch(c, c->watch_read, false);
  op.state = kIdle;
  if (!oob) tcp_state().request_just_sent = true;
  Operation& other = oob ? c->in_send : c->oob_send;
  if (op.completion) op.completion(h, op.context, op.length, 0);
  // The channel may be gone after the completion.
  if (channel_of(h) != c) return;
  if (op.state == kIdle && (other.state == kWaitingForOther || other.state == kHeaderPending))
    start_frame(h, c, !oob);
}

bool reading_body(const TcpChannel* c) { return c->in_recv.state == kReadingBody || c->oob_recv.state == kReadingBody; }

// Points the frame being read at its posted receive's buffer.
void start_body(DriverHandle h, TcpChannel* c, bool oob) {
  Operation& op = oob ? c->oob_recv : c->in_recv;
  if (op.length > op.size)
    return fail_channel(h, c, oob ? err::kOobTooBig : err::kReceiveBufferTooSmall);
  c->read_ptr = op.buffer;
  op.state = kReadingBody;
  set_watch(c, true, c->watch_write);
}

// Acts on one frame header: starts its body, or answers a control frame.
void take_header(DriverHandle h, TcpChannel* c, const std::uint8_t* bytes) {
  const auto header = wire::read_frame_header(bytes);
  if (!header) return fail_channel(h, c, err::kInvalidTcpHeader);
  switch (header->kind) {
    case FrameKind::in_band:
    case FrameKind::out_of_band: {
      if (header->length == 0) return;
      const bool oob = header->kind == FrameKind::out_of_band;
      Operation& op = oob ? c->oob_recv : c->in_recv;
      c->idle_ticks = 0;
      c->pending = header->length;
      op.length = header->length;
      if (op.state == kPosted) return start_body(h, c, oob);
      // The body waits, in the inbox and the socket, until its receive is posted.
      if (oob) return fail_channel(h, c, err::kIncorrectState);
      op.state = kFrameWaiting;
      set_watch(c, false, c->watch_write);
      return;
    }
    case FrameKind::keep_alive:
      return;
    case FrameKind::close_notice:
      c->idle_ticks = 0;
      if (!send_control_frame(c->socket, FrameKind::keep_alive))
        fail_channel(h, c, err::kConnectionLost);
      return;
  }
}

// Ends the frame whose body is complete; false when its completion closed
// or failed the channel.
bool finish_body(DriverHandle h, TcpChannel* c) {
  const bool oob = c->oob_recv.state == kReadingBody;
  Operation& op = oob ? c->oob_recv : c->in_recv;
  op.state = oob ? kPosted : kIdle;
  if (op.completion) op.completion(h, op.context, op.length, 0);
  return channel_of(h) == c && !c->error;
}

enum class Delivery { need_more, stopped };

// Hands out the inbox's frames in order until it runs dry, or a frame
// waits for its receive, or the channel ends.
Delivery deliver_inbox(DriverHandle h, TcpChannel* c) {
  for (;;) {
    // A completion may have closed the channel.
    if (channel_of(h) != c || c->error || c->in_recv.state == kFrameWaiting) return Delivery::stopped;
    const std::uint32_t have = c->inbox_end - c->inbox_start;
    if (reading_body(c)) {
      const std::uint32_t n = std::min(have, c->pending);
      if (n) {
        std::memcpy(c->read_ptr, c->inbox.get() + c->inbox_start, n);
        c->read_ptr += n;
        c->pending -= n;
        c->inbox_start += n;
        c->idle_ticks = 0;
      }
      if (c->pending > 0) return Delivery::need_more;
      if (!finish_body(h, c)) return Delivery::stopped;
      continue;
    }
    if (have < wire::kFrameHeaderBytes) return Delivery::need_more;
    const std::uint8_t* header = c->inbox.get() + c->inbox_start;
    c->inbox_start += static_cast<std::uint32_t>(wire::kFrameHeaderBytes);
    take_header(h, c, header);
  }
}

enum class Received { some, all_asked, none };

// Where the next receive goes: a long body's rest straight into its
// buffer, anything else into the inbox behind what it holds.
struct ReceiveRoom {
  std::uint8_t* into;
  std::size_t size;
  bool direct;
};

ReceiveRoom receive_room(TcpChannel* c) {
  if (reading_body(c) && c->inbox_start == c->inbox_end && c->pending >= kInboxBytes)
    return {c->read_ptr, std::min<std::size_t>(c->pending, kMaxReceive), true};
  if (c->inbox_start == c->inbox_end) {
    c->inbox_start = c->inbox_end = 0;
  } else if (c->inbox_start > 0) {
    std::memmove(c->inbox.get(), c->inbox.get() + c->inbox_start, c->inbox_end - c->inbox_start);
    c->inbox_end -= c->inbox_start;
    c->inbox_start = 0;
  }
  return {c->inbox.get() + c->inbox_end, kInboxBytes - c->inbox_end, false};
}

// Counts n bytes received into room.
Received received_into(TcpChannel* c, const ReceiveRoom& room, std::size_t n) {
  if (room.direct) {
    c->read_ptr += n;
    c->pending -= static_cast<std::uint32_t>(n);
    c->idle_ticks = 0;
  } else {
    c->inbox_end += static_cast<std::uint32_t>(n);
  }
  return n == room.size ? Received::all_asked : Received::some;
}

Received receive_once(DriverHandle h, TcpChannel* c) {
  const ReceiveRoom room = receive_room(c);
  ssize_t n;
  do n = ::recv(c->socket, room.into, room.size, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Received::none;
  if (n <= 0) {
    fail_channel(h, c, err::kConnectionLost);
    return Received::none;
  }
  return received_into(c, room, static_cast<std::size_t>(n));
}

// The one open channel, when there is exactly one.
TcpChannel* only_channel() {
  TcpChannel* only = nullptr;
  for (const auto& c : tcp_state().channels) {
    if (!c || c->error) continue;
    if (only) return nullptr;
    only = c.get();
  }
  return only;
}

int TcpTaker::fd() const {
  const TcpChannel* c = only_channel();
  return c && c->watch_read && !c->watch_write ? c->socket : -1;
}

bool TcpTaker::ready() const {
  const TcpChannel* c = only_channel();
  return c && c->taken;
}

int TcpTaker::wait_taking(int timeout_ms) {
  TcpChannel* c = only_channel();
  if (!c || c->socket != fd() || timeout_ms <= 0) return -1;
  if (c->taken) return 1;
  if (timeout_ms != c->wait_ms) {
    const timeval limit{timeout_ms / 1000, static_cast<suseconds_t>(timeout_ms % 1000) * 1000};
    // Without a time limit the read could sleep for ever.
    if (::setsockopt(c->socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return -1;
    c->wait_ms = timeout_ms;
  }
  return take(c, 0);
}

int TcpTaker::try_taking() {
  TcpChannel* c = only_channel();
  if (!c || c->socket != fd()) return -1;
  if (c->taken) return 1;
  return take(c, MSG_DONTWAIT);
}

int TcpTaker::take(TcpChannel* c, int flags) {
  const ReceiveRoom room = receive_room(c);
  if (room.size == 0) return -1;
  const ssize_t n = ::recv(c->socket, room.into, room.size, flags);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  // The end or an error is left in the socket for the poll's own read to
  // find, which fails the channel outside the wait.
  if (n <= 0) return 1;
  c->taken = true;
  c->taken_all_asked = received_into(c, room, static_cast<std::size_t>(n)) == Received::all_asked;
  return 1;
}

// Delivers what the inbox holds and reads the socket for more while a
// frame needs it. A receive that came back short emptied the socket, so
// the poll, not another receive, says when more is there.
void take_input(DriverHandle h, TcpChannel* c) {
  Received last = Received::all_asked;
  if (std::exchange(c->taken, false) && !c->taken_all_asked) last = Received::some;
  while (deliver_inbox(h, c) == Delivery::need_more && last == Received::all_asked) last = receive_once(h, c);
}

void keep_alive_pass() {
  for (std::size_t i = 0; i < tcp_state().channels.size(); ++i) {
    TcpChannel* c = tcp_state().channels[i].get();
    if (!c || c->error) continue;
    c->idle_ticks = static_cast<std::uint8_t>(c->idle_ticks + 2);
    if (c->idle_ticks == 2) continue;  // something arrived since the last pass
    if (c->in_send.state == kBodyInProgress || c->oob_send.state == kBodyInProgress) {
      --c->idle_ticks;
      continue;
    }
    if (!send_control_frame(c->socket, FrameKind::keep_alive))
      fail_channel(i + 1, c, err::kConnectionLost);
  }
}

// Connects without blocking and waits for the connection with a limit.
int socket_connect(const TcpAddress& address) {
  const std::uint16_t port = service_port(address.service.c_str(), address.brand.c_str());
  if (port == 0) return -1;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  if (address.host.empty()) {
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  } else if (inet_pton(AF_INET, address.host.c_str(), &target.sin_addr) != 1) {
    if (getaddrinfo(address.host.c_str(), nullptr, &hints, &list) != 0 || !list) return -1;
    target.sin_addr = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
    freeaddrinfo(list);
  }
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  const int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  int r;
  do r = ::connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target);
  while (r != 0 && errno == EINTR);
  if (r != 0 && errno != EINPROGRESS) {
    ::close(s);
    return -1;
  }
  if (r != 0) {
    pollfd p{s, POLLOUT, 0};
    int ready;
    do ready = ::poll(&p, 1, kConnectWaitMs);
    while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    if (ready <= 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      ::close(s);
      return -1;
    }
  }
  // A close resets the connection at once.
  const linger hard{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  // Blocking from here for the taker's read; every other send and receive
  // says it must not wait.
  const int flags = ::fcntl(s, F_GETFL);
  if (flags < 0 || ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

ErrorCode tcp_access(DriverHandle* out, const char* address, const char* options) {
  TcpAddress where;
  if (ErrorCode e = parse_tcp_address(address, options, &where)) return e;
  if (service_port(where.service.c_str(), where.brand.c_str()) == 0) return err::kInvalidConnectOptions;
  const int s = socket_connect(where);
  if (s < 0) return err::kNotPublished;
  std::size_t slot = 0;
  while (slot < tcp_state().channels.size() && tcp_state().channels[slot]) ++slot;
  if (slot == kMaxChannels) {
    ::close(s);
    return err::kResourcesUnavailable;
  }
  if (slot == tcp_state().channels.size()) tcp_state().channels.emplace_back();
  auto c = std::make_unique<TcpChannel>();
  c->host = where.host;
  c->service = where.service;
  c->socket = s;
  socket_watch(s, true, false);
  socket_watch_taker(&tcp_state().taker);
  tcp_state().channels[slot] = std::move(c);
  *out = slot + 1;
  return 0;
}

ErrorCode tcp_terminate(DriverHandle h) {
  TcpChannel* c = channel_of(h);
  if (!c) return err::kInvalidProtocolId;
  if (!c->error) send_control_frame(c->socket, FrameKind::close_notice);
  set_watch(c, false, false);
  ::shutdown(c->socket, SHUT_RDWR);
  ::close(c->socket);
  tcp_state().channels[h - 1].reset();
  while (!tcp_state().channels.empty() && !tcp_state().channels.back()) tcp_state().channels.pop_back();
  return 0;
}

ErrorCode tcp_send(DriverHandle h, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t length,
                  DriverCompletion completion, unsigned flags) {
  TcpChannel* c = channel_of(h);
  if (!c) return err::kInvalidProtocolId;
  if (c->error) return c->error;
  const bool oob = flags & kChannelOutOfBand;
  Operation& op = oob ? c->oob_send : c->in_send;
  if (!oob && op.state != kIdle) {
    fail_channel(h, c, err::kIncorrectState);
    return err::kIncorrectState;
  }
  op.flags = flags;
  op.context = context;
  op.buffer = buffer;
  op.length = length;
  op.completion = completion;
  start_frame(h, c, oob);
  return 0;
}

ErrorCode tcp_receive(DriverHandle h, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t size,
                     DriverCompletion completion, unsigned flags) {
  TcpChannel* c = channel_of(h);
  if (!c) return err::kInvalidProtocolId;
  if (c->error) return c->error;
  if (flags & kChannelTransportArea) {
    buffer += wire::kMessageTransportBytes;
    size -= static_cast<std::uint32_t>(wire::kMessageTransportBytes);
  }
  const bool oob = flags & kChannelOutOfBand;
  Operation& op = oob ? c->oob_recv : c->in_recv;
  if (!oob && op.state != kIdle && op.state != kFrameWaiting) {
    fail_channel(h, c, err::kIncorrectState);
    return err::kIncorrectState;
  }
  if (oob && op.state != kIdle && op.completion) {
    DriverCompletion previous = op.completion;
    op.state = kIdle;
    previous(h, op.context, 0, err::kCanceled);
  }
  op.context = context;
  op.buffer = buffer;
  op.size = size;
  op.completion = completion;
  if (op.state == kFrameWaiting) {
    start_body(h, c, false);
    take_input(h, c);
  } else {
    op.state = kPosted;
  }
  return 0;
}

int tcp_poll() {
  if (tcp_state().channels.empty()) return 0;
  const std::uint32_t now = clock_tick();
  if (!tcp_state().keep_alive_started || tick_reached(now, tcp_state().next_keep_alive)) {
    if (tcp_state().keep_alive_started) keep_alive_pass();
    tcp_state().keep_alive_started = true;
    tcp_state().next_keep_alive = now + kKeepAlivePassMs;
  }
  // On the stack: a completion may poll again from inside this one.
  std::array<pollfd, kMaxChannels> fds;
  std::array<DriverHandle, kMaxChannels> handles;
  std::size_t count = 0;
  for (std::size_t i = 0; i < tcp_state().channels.size(); ++i) {
    TcpChannel* c = tcp_state().channels[i].get();
    if (!c || c->error) continue;
    fds[count] = {c->socket, static_cast<short>((c->watch_read ? POLLIN : 0) | (c->watch_write ? POLLOUT : 0)), 0};
    handles[count++] = i + 1;
  }
  if (count == 0) return 0;
  // Right after a wait, what it saw is as good as a look of our own. Right
  // after a request went out its reply cannot be back yet: that look is
  // left to the wait that follows (a caller that does not wait looks one
  // turn later).
  const bool just_sent = std::exchange(tcp_state().request_just_sent, false);
  int ready = 0;
  if (take_wait_events(std::span(fds.data(), count))) {
    for (std::size_t i = 0; i < count; ++i) ready += fds[i].revents != 0;
  } else if (!just_sent) {
    ready = std::max(0, ::poll(fds.data(), count, 0));
  }
  // What a wait's read took is no longer in the socket for a look to see.
  for (std::size_t i = 0; i < count; ++i) {
    const TcpChannel* c = channel_of(handles[i]);
    if (c->taken && c->watch_read && !(fds[i].revents & POLLIN)) {
      ready += fds[i].revents == 0;
      fds[i].revents = static_cast<short>(fds[i].revents | POLLIN);
    }
  }
  if (ready <= 0) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const DriverHandle h = handles[i];
    TcpChannel* c = channel_of(h);
    if (!c || c->error || !fds[i].revents) continue;
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (c->watch_read) take_input(h, c);
      else if (fds[i].revents & (POLLHUP | POLLERR)) fail_channel(h, c, err::kConnectionLost);
    }
    c = channel_of(h);
    if (!c || c->error || !(fds[i].revents & POLLOUT)) continue;
    if (c->in_send.state == kBodyInProgress || c->oob_send.state == kBodyInProgress) {
      continue_writing(h, c);
    } else if (c->oob_send.state == kHeaderPending) {
      start_frame(h, c, true);
    } else if (c->in_send.state == kHeaderPending) {
      start_frame(h, c, false);
    } else {
      set_watch(c, c->watch_read, false);
    }
  }
  return ready;
}

}  // namespace

void fill_tcp_descriptor(ProtocolDescriptor* d) {
  std::strcpy(d->name, "tcp");
  d->protocol_number = kProtocolTcp;
  d->poll = tcp_poll;
  d->access_service = tcp_access;
  d->terminate_channel = tcp_terminate;
  d->send_data = tcp_send;
  d->receive_data = tcp_receive;
}

}  // namespace brenvox::net
