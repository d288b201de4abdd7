// A client socket of the TCP transport.
#include "dataserver/server/tcp_client.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dataserver/server/server_context.h"
#include "engine/base/error_codes.h"
#include "engine/wire/oob_message.h"
#include "platform/clock/clock.h"

namespace dataserver {

using brenvox::wire::FrameKind;

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}

// The members are built in the order the class declares them, so accepted_ is set before
// login_deadline_ adds to it, and connection_ comes last, when the rest of the object it is handed
// already exists. The client owns fd from here on.
TcpClient::TcpClient(ServerContext& server, int fd, LoginChecks& checks, std::uint32_t address)
    : fd_(fd),
      checks_(checks),
      address_(address),
      reader_(server.settings().max_message_bytes, brenvox::wire::kOobBufferBytes - brenvox::wire::kMessageTransportBytes),
      accepted_(brenvox::clock_tick()),
      login_deadline_(accepted_ + static_cast<std::uint32_t>(server.settings().login_wait_ms)),
      connection_(server, *this, brenvox::err::kCategoryTcp) {}

TcpClient::~TcpClient() { ::close(fd_); }

// A socket whose unread count can't be fetched counts as idle, so a failing one can still give way
// to a newcomer.
bool TcpClient::idle() const {
  if (connection_.login_sent()) return false;
  int unread = 0;
  return ::ioctl(fd_, FIONREAD, &unread) != 0 || unread == 0;
}

// Only appends; the bytes leave when write_ready runs.
void TcpClient::queue_frame(FrameKind kind, const std::uint8_t* body, std::size_t length) {
  // Written bytes are dropped from the front only when the queue is empty,
  // so that a queue that always has something in it does not grow forever.
  if (sent_ == out_.size()) {
    out_.clear();
    sent_ = 0;
  }
  std::uint8_t header[brenvox::wire::kFrameHeaderBytes];
  brenvox::wire::write_frame_header(header, kind, static_cast<std::uint32_t>(length));
  out_.insert(out_.end(), header, header + sizeof header);
  out_.insert(out_.end(), body, body + length);
}

void TcpClient::send(Stream stream, std::vector<std::uint8_t> message) {
  queue_frame(stream == Stream::in_band ? FrameKind::in_band : FrameKind::out_of_band, message.data(), message.size());
}

bool TcpClient::read_ready() {
  std::uint8_t buffer[kReadChunk];
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    // With nothing to read, or after an interrupting signal, the client stays and the next poll
    // reports it again.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    std::span<const std::uint8_t> data(buffer, static_cast<std::size_t>(n));
    Frame frame;
    for (;;) {
      const FrameReader::Result r = reader_.next(data, &frame);
      // The rest of an unfinished frame comes with a later recv, which overwrites buffer, so its
      // start has to live on in reader_.
      if (r == FrameReader::Result::need_more) break;
      if (r == FrameReader::Result::malformed) return false;
      switch (frame.kind) {
        case FrameKind::in_band:
          if (!connection_.receive(Stream::in_band, frame.body)) return false;
          break;
        case FrameKind::out_of_band:
          if (!connection_.receive(Stream::out_of_band, frame.body)) return false;
          break;
        case FrameKind::keep_alive:
          break;
        case FrameKind::close_notice:
          // The client closes next; the answer keeps its control frame loop short.
          queue_frame(FrameKind::keep_alive, nullptr, 0);
          break;
      }
    }
    // A short read means the socket was emptied: 100 bytes end the turn without another recv,
    // while a full 65536 go round again.
    if (static_cast<std::size_t>(n) < sizeof buffer) return true;
  }
}

bool TcpClient::write_ready() {
  while (sent_ < out_.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error here, where SIGPIPE would by
    // default end the whole server.
    const ssize_t n = ::send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // If the socket takes 60 of 100 bytes, sent_ becomes 60 and the next send starts there.
    sent_ += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace dataserver
