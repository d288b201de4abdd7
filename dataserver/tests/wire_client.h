// A minimal client of the TCP transport for tests: raw frames over a
// loopback socket, every read with a time limit.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/wire/frame_header.h"

namespace dataserver::testing {

struct ReceivedFrame {
  brenvox::wire::FrameKind kind;
  std::vector<std::uint8_t> body;
};

class WireClient {
 public:
  // Connects to 127.0.0.1:port, from the loopback address from (any of
  // 127.0.0.0/8) when one is given; connected() tells whether it worked.
  explicit WireClient(std::uint16_t port, const char* from = nullptr);
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send_raw(const std::vector<std::uint8_t>& bytes);
  bool send_frame(brenvox::wire::FrameKind kind, const std::vector<std::uint8_t>& body);
  // The next frame, or nullopt when the server closed or nothing came in time.
  std::optional<ReceivedFrame> read_frame(int timeout_ms = 5000);
  // True when the server closes the connection within the time.
  bool closed_by_peer(int timeout_ms = 5000);
  // Reads the acceptance word and the first message; true when both say
  // the connection is open.
  bool handshake();

 private:
  bool read_exact(std::uint8_t* out, std::size_t n, int timeout_ms);
  int fd_ = -1;
};

}  // namespace dataserver::testing
