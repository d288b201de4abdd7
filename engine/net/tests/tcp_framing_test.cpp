// The tcp driver's framing on a loopback socket: a test peer writes frames
// whole, split over many receives and joined into one, and the driver must
// hand out the same bodies in the same order; frames that come before their
// receive, a peer that closes mid-frame, bad headers and buffers too small
// fail as the driver's rules say.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/protocol_descriptor.h"
#include "engine/net/socket_wait.h"
#include "engine/net/tcp/tcp_driver.h"
#include "engine/wire/frame_header.h"

namespace brenvox::net {
namespace {

using wire::FrameKind;

constexpr std::uint32_t kInBandBuffer = 128 * 1024;
constexpr std::uint32_t kOobBuffer = 64;

struct Frame {
  FrameKind kind;
  std::uint32_t length;
};

// A body whose bytes tell frames and offsets apart.
std::vector<std::uint8_t> body_of(std::size_t index, std::uint32_t length) {
  std::vector<std::uint8_t> body(length);
  for (std::uint32_t i = 0; i < length; ++i) body[i] = static_cast<std::uint8_t>(index * 31 + i * 7 + i / 251);
  return body;
}

std::vector<std::uint8_t> stream_of(const std::vector<Frame>& frames) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::uint8_t header[wire::kFrameHeaderBytes];
    wire::write_frame_header(header, frames[i].kind, frames[i].length);
    bytes.insert(bytes.end(), header, header + sizeof header);
    const std::vector<std::uint8_t> body = body_of(i, frames[i].length);
    bytes.insert(bytes.end(), body.begin(), body.end());
  }
  return bytes;
}

struct Delivery {
  bool oob;
  ErrorCode status;
  std::vector<std::uint8_t> body;
};

class TcpFramingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_tcp_descriptor(&driver_);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener_, 1), 0);
    ASSERT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string options = "\\o127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    ASSERT_EQ(driver_.access_service(&channel_, "framing", options.c_str()), 0);
    peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer_, 0);
    // Small writes leave at once, and a read of the peer gives up in time.
    const int on = 1;
    ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const timeval limit{5, 0};
    ::setsockopt(peer_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  void TearDown() override {
    if (channel_) driver_.terminate_channel(channel_);
    if (peer_ >= 0) ::close(peer_);
    if (listener_ >= 0) ::close(listener_);
    channel_ = 0;
    peer_ = listener_ = -1;
  }

  static void completed(DriverHandle, std::uintptr_t context, std::uint32_t length, ErrorCode status) {
    reinterpret_cast<TcpFramingTest*>(context)->take(false, length, status);
  }
  static void completed_oob(DriverHandle, std::uintptr_t context, std::uint32_t length, ErrorCode status) {
    reinterpret_cast<TcpFramingTest*>(context)->take(true, length, status);
  }
  void take(bool oob, std::uint32_t length, ErrorCode status) {
    std::vector<std::uint8_t>& buffer = oob ? oob_buffer_ : in_buffer_;
    deliveries_.push_back({oob, status, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + (status ? 0 : length))});
    if (!oob) {
      // The next receive is posted from inside the completion, as the
      // connection manager does.
      if (repost_ && status == 0) post_in_band();
    }
  }

  ErrorCode post_in_band(std::uint32_t size = kInBandBuffer) {
    in_buffer_.assign(size, 0);
    return driver_.receive_data(channel_, reinterpret_cast<std::uintptr_t>(this), in_buffer_.data(), size, completed, 0);
  }
  ErrorCode post_oob() {
    oob_buffer_.assign(kOobBuffer, 0);
    return driver_.receive_data(channel_, reinterpret_cast<std::uintptr_t>(this), oob_buffer_.data(), kOobBuffer,
                                completed_oob, kChannelOutOfBand);
  }

  void write_peer(const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
      const ssize_t n = ::send(peer_, bytes, length, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      bytes += n;
      length -= static_cast<std::size_t>(n);
    }
  }

  // Lets the driver read until its socket stays quiet for a few
  // milliseconds, within a limit.
  void pump() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    driver_.poll();
    while (socket_wait(5) && std::chrono::steady_clock::now() < limit) driver_.poll();
    driver_.poll();
  }

  ProtocolDescriptor driver_;
  DriverHandle channel_ = 0;
  int listener_ = -1;
  int peer_ = -1;
  std::vector<std::uint8_t> in_buffer_, oob_buffer_;
  bool repost_ = true;
  std::vector<Delivery> deliveries_;
};

// Whatever the cut of the stream into writes, the bodies come out whole and
// in order; empty data frames and keep-alives carry nothing.
TEST_F(TcpFramingTest, BodiesSurviveAnyCutOfTheStream) {
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::size_t piece;  // bytes per write; 0: the whole stream at once
  } cases[] = {
      {"one frame whole", {{FrameKind::in_band, 100}}, 0},
      {"a byte at a time", {{FrameKind::in_band, 10}, {FrameKind::in_band, 3}}, 1},
      {"two frames in one receive", {{FrameKind::in_band, 20}, {FrameKind::in_band, 30}}, 0},
      {"control, empty and out-of-band frames joined",
       {{FrameKind::keep_alive, 0}, {FrameKind::out_of_band, 12}, {FrameKind::in_band, 0}, {FrameKind::in_band, 40},
        {FrameKind::out_of_band, 5}},
       0},
      {"a cut inside the second header", {{FrameKind::in_band, 7}, {FrameKind::in_band, 9}}, 13},
      {"a body past the inbox in uneven pieces", {{FrameKind::in_band, 100000}, {FrameKind::in_band, 5}}, 7001},
      {"a long body and a short frame joined", {{FrameKind::in_band, 40000}, {FrameKind::out_of_band, 3}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    deliveries_.clear();
    ASSERT_EQ(post_oob(), 0);
    ASSERT_EQ(post_in_band(), 0);
    const std::vector<std::uint8_t> bytes = stream_of(c.frames);
    const std::size_t piece = c.piece ? c.piece : bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      write_peer(bytes.data() + at, std::min(piece, bytes.size() - at));
      pump();
    }
    std::vector<Delivery> expected;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      if (f.kind == FrameKind::keep_alive || f.length == 0) continue;
      expected.push_back({f.kind == FrameKind::out_of_band, 0, body_of(i, f.length)});
    }
    ASSERT_EQ(deliveries_.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(deliveries_[i].oob, expected[i].oob) << "delivery " << i;
      EXPECT_EQ(deliveries_[i].status, 0) << "delivery " << i;
      EXPECT_TRUE(deliveries_[i].body == expected[i].body) << "delivery " << i;
    }
  }
}

// A frame that comes before its receive waits, and holds back what follows
// it, until the receive is posted; then both come out in order.
TEST_F(TcpFramingTest, FrameBeforeItsReceiveWaitsForIt) {
  repost_ = false;
  ASSERT_EQ(post_oob(), 0);
  const std::vector<std::uint8_t> bytes = stream_of({{FrameKind::in_band, 50}, {FrameKind::out_of_band, 12}});
  write_peer(bytes.data(), bytes.size());
  pump();
  EXPECT_TRUE(deliveries_.empty());
  ASSERT_EQ(post_in_band(), 0);
  pump();
  ASSERT_EQ(deliveries_.size(), 2u);
  EXPECT_FALSE(deliveries_[0].oob);
  EXPECT_TRUE(deliveries_[0].body == body_of(0, 50));
  EXPECT_TRUE(deliveries_[1].oob);
  EXPECT_TRUE(deliveries_[1].body == body_of(1, 12));
}

// A peer that closes partway, a header no peer may send, a body larger than
// its buffer: the pending receive fails with the reason, and so does the
// next call on the channel.
TEST_F(TcpFramingTest, BrokenStreamsFailThePendingReceive) {
  const std::vector<std::uint8_t> frame = stream_of({{FrameKind::in_band, 64}});
  const std::vector<std::uint8_t> invalid = {0x3F, 0xFF, 0xFF, 0xFF};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool close_after;
    std::uint32_t buffer;
    ErrorCode status;
  } cases[] = {
      {"closed inside the header", {frame.begin(), frame.begin() + 2}, true, kInBandBuffer, err::kConnectionLost},
      {"closed inside the body", {frame.begin(), frame.begin() + 30}, true, kInBandBuffer, err::kConnectionLost},
      {"closed between frames", {}, true, kInBandBuffer, err::kConnectionLost},
      {"an invalid header", invalid, false, kInBandBuffer, err::kInvalidTcpHeader},
      {"a body larger than the buffer", frame, false, 63, err::kReceiveBufferTooSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    deliveries_.clear();
    repost_ = false;
    ASSERT_EQ(post_in_band(c.buffer), 0);
    if (!c.bytes.empty()) write_peer(c.bytes.data(), c.bytes.size());
    pump();
    if (c.close_after) {
      ::close(peer_);
      peer_ = -1;
      pump();
    }
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].status, c.status);
    EXPECT_EQ(post_in_band(), c.status);
  }
}

// A client that has only this channel sleeps in a read of its socket: what
// the peer writes during that sleep, in pieces, comes out whole and in order,
// a wait with nothing coming ends at its limit, and a peer that closes
// mid-frame while the client sleeps fails the receive as lost.
TEST_F(TcpFramingTest, WhatComesWhileTheClientSleepsIsTakenByItsWait) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket_wait(5));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

  ASSERT_EQ(post_oob(), 0);
  ASSERT_EQ(post_in_band(), 0);
  const std::vector<Frame> frames = {
      {FrameKind::in_band, 30}, {FrameKind::out_of_band, 5}, {FrameKind::in_band, 100000}, {FrameKind::in_band, 9}};
  std::vector<std::uint8_t> bytes = stream_of(frames);
  bytes.insert(bytes.end(), {0x00, 0x00});  // a header the peer never finishes
  std::thread peer([this, &bytes] {
    constexpr std::size_t kPiece = 7001;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      const std::uint8_t* p = bytes.data() + at;
      std::size_t left = std::min(kPiece, bytes.size() - at);
      while (left > 0) {
        const ssize_t n = ::send(peer_, p, left, MSG_NOSIGNAL);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ::shutdown(peer_, SHUT_RDWR);
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const auto failed = [this] { return !deliveries_.empty() && deliveries_.back().status != 0; };
  while (!failed() && std::chrono::steady_clock::now() < limit)
    if (socket_wait(50)) driver_.poll();
  peer.join();
  ASSERT_EQ(deliveries_.size(), frames.size() + 1);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(deliveries_[i].oob, frames[i].kind == FrameKind::out_of_band) << "delivery " << i;
    EXPECT_EQ(deliveries_[i].status, 0) << "delivery " << i;
    EXPECT_TRUE(deliveries_[i].body == body_of(i, frames[i].length)) << "delivery " << i;
  }
  EXPECT_FALSE(deliveries_.back().oob);
  EXPECT_EQ(deliveries_.back().status, err::kConnectionLost);
}

// A close notice is answered with a keep-alive at once, and a second
// out-of-band receive cancels the one before it.
TEST_F(TcpFramingTest, CloseNoticeAndOutOfBandCancel) {
  std::uint8_t header[wire::kFrameHeaderBytes];
  wire::write_frame_header(header, FrameKind::close_notice, 0);
  write_peer(header, sizeof header);
  pump();
  std::uint8_t answer[wire::kFrameHeaderBytes] = {};
  ASSERT_EQ(::recv(peer_, answer, sizeof answer, MSG_WAITALL), static_cast<ssize_t>(sizeof answer));
  const auto kind = wire::read_frame_header(answer);
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->kind, FrameKind::keep_alive);

  ASSERT_EQ(post_oob(), 0);
  ASSERT_EQ(post_oob(), 0);
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_TRUE(deliveries_[0].oob);
  EXPECT_EQ(deliveries_[0].status, err::kCanceled);
}

}  // namespace
}  // namespace brenvox::net
