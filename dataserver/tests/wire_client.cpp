// The test client's sockets.
#include "dataserver/tests/wire_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/wire/byte_fields.h"
#include "engine/wire/oob_message.h"

namespace dataserver::testing {

using namespace brenvox::wire;

// Each failing step leaves fd_ at -1, which is what connected() tests, and closes a socket that
// was already made.
WireClient::WireClient(std::uint16_t port, const char* from) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The local port stays 0, so the kernel picks one and only the source address is fixed.
    if (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // Requests go out as written, as the engine's own tcp driver sends them.
  const int on = 1;
  if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

WireClient::~WireClient() {
  if (fd_ >= 0) ::close(fd_);
}

// send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
// connection closed by the server into a false answer instead of a SIGPIPE that would end the test
// program.
bool WireClient::send_raw(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Header and body are joined in one buffer so that they are handed to the socket together, not as
// two small writes.
bool WireClient::send_frame(FrameKind kind, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> bytes(kFrameHeaderBytes);
  write_frame_header(bytes.data(), kind, static_cast<std::uint32_t>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return send_raw(bytes);
}

// The time limit applies to each wait for more bytes, not to the whole read: with 5000 ms, data
// that arrives in three pieces may take nearly 15 seconds. A close or an error before n bytes
// gives false, and the bytes read so far are lost to the caller.
bool WireClient::read_exact(std::uint8_t* out, std::size_t n, int timeout_ms) {
  std::size_t have = 0;
  while (have < n) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    const ssize_t got = ::recv(fd_, out + have, n - have, 0);
    if (got <= 0) return false;
    have += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<ReceivedFrame> WireClient::read_frame(int timeout_ms) {
  std::uint8_t header[kFrameHeaderBytes];
  if (!read_exact(header, sizeof header, timeout_ms)) return std::nullopt;
  auto h = read_frame_header(header);
  if (!h) return std::nullopt;
  ReceivedFrame f{h->kind, std::vector<std::uint8_t>(h->length)};
  // A frame without a body ends at its header; waiting for more bytes here would take them from
  // the next frame or run into the time limit.
  if (h->length && !read_exact(f.body.data(), h->length, timeout_ms)) return std::nullopt;
  return f;
}

bool WireClient::closed_by_peer(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  std::uint8_t byte;
  // recv answers 0 for an orderly close and -1 for a reset, and both count as closed. A byte that
  // does arrive is consumed, so after that false answer the stream no longer starts at a frame
  // boundary.
  return ::recv(fd_, &byte, 1, 0) <= 0;
}

bool WireClient::handshake() {
  auto word = read_frame();
  // Acceptance is a body of exactly four zero bytes; another length or value is a refusal.
  if (!word || word->body != std::vector<std::uint8_t>(4, 0)) return false;
  auto first = read_frame();
  if (!first || first->body.size() < 8) return false;
  // The first four bytes of the message, read big-endian, hold its kind. Any kind but terminate
  // counts as an open connection, and the rest of the message is not looked at.
  return load_u32(first->body.data(), ByteOrder::big) != static_cast<std::uint32_t>(OobKind::terminate);
}

}  // namespace dataserver::testing
