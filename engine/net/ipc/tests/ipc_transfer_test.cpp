// The IPC protocol between two processes: a forked echo server publishes a
// service, the test process connects and sends. Covers messages split over
// a short block area, data that waits for its receive, receive buffers too
// small, out-of-band receives and sends that overlap, empty sends, when a
// wake-up that no message follows is read, posts to a peer that looks at
// its queue, and waits that take their wake-up.
#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/block_area.h"
#include "engine/net/ipc/ipc_protocol.h"
#include "engine/net/ipc/tests/process_fixture.h"
#include "engine/wire/protocol_errors.h"
#include "platform/shm/own_process.h"
#include "platform/shm/signal_socket.h"

namespace brenvox::net::ipc {
namespace {

using testing::ChildProcesses;
using testing::Cue;

constexpr int kIpc = 4;
constexpr int kTcp = 2;
constexpr const char* kService = "Echo";
constexpr const char* kEchoType = "NBP002Quorvant";
constexpr std::uint32_t kEchoBuffer = 64 * 1024;
constexpr double kPollSeconds = 0.05;
constexpr auto kReplyWait = std::chrono::seconds(10);

// The echo server: every in-band message comes back as it came.
struct Echo {
  IpcProtocol* protocol = nullptr;
  DriverHandle channel = 0;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kEchoBuffer);
};
void echo_receive(Echo* e);
void echo_sent(DriverHandle, std::uintptr_t user, std::uint32_t, ErrorCode) {
  echo_receive(reinterpret_cast<Echo*>(user));
}
void echo_received(DriverHandle channel, std::uintptr_t user, std::uint32_t length, ErrorCode status) {
  auto* e = reinterpret_cast<Echo*>(user);
  if (status == 0) e->protocol->send_data(channel, user, e->buffer.data(), length, echo_sent, false);
}
void echo_receive(Echo* e) {
  e->protocol->receive_data(e->channel, reinterpret_cast<std::uintptr_t>(e), e->buffer.data(), kEchoBuffer,
                            echo_received, false);
}
void echo_accept(DriverHandle channel, std::uintptr_t user) {
  auto* e = reinterpret_cast<Echo*>(user);
  e->channel = channel;
  echo_receive(e);
}

// What a completion reported.
struct Outcome {
  bool done = false;
  std::uint32_t length = 0;
  ErrorCode status = 0;
};
void record(DriverHandle, std::uintptr_t user, std::uint32_t length, ErrorCode status) {
  auto* o = reinterpret_cast<Outcome*>(user);
  *o = Outcome{true, length, status};
}
std::uintptr_t as_user(Outcome* o) { return reinterpret_cast<std::uintptr_t>(o); }

class IpcTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = testing::scratch_settings();
    Cue published;
    children_.start([&] {
      SharedSegment segment;
      IpcProtocol server(segment);
      server.settings().segment = settings_;
      Echo echo;
      echo.protocol = &server;
      if (server.publish_service(kIpc, reinterpret_cast<std::uintptr_t>(&echo), kService, kEchoType, echo_accept) != 0)
        return 1;
      // Also named for lookups under the TCP protocol, as a TCP server is.
      if (server.publish_service(kTcp, 0, kService, kEchoType, nullptr) != 0) return 1;
      published.give();
      for (;;) server.poll(kPollSeconds);
    });
    ASSERT_TRUE(published.take());
    client_.settings().segment = settings_;
    ASSERT_EQ(client_.access_service(kIpc, &channel_, kService, kEchoType, ""), 0);
  }
  void TearDown() override {
    client_.terminate_channel(channel_);
    children_.kill_all();
    testing::remove_segment_objects(settings_);
  }
  // Polls until the outcome is in, within the time limit.
  bool await(const Outcome& o) {
    const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
    while (!o.done && std::chrono::steady_clock::now() < deadline) client_.poll(kPollSeconds);
    return o.done;
  }

  SegmentSettings settings_;
  ChildProcesses children_;
  SharedSegment segment_;
  IpcProtocol client_{segment_};
  DriverHandle channel_ = 0;
};

TEST_F(IpcTransferTest, AMessageLargerThanTheFreeBlocksGoesInPieces) {
  BlockArea hog(segment_);
  ASSERT_EQ(hog.attach(), 0);
  std::vector<int> held;
  for (int b; (b = hog.alloc(1)) != kNoBlock;) held.push_back(b);
  ASSERT_GE(held.size(), 2u);
  // Two blocks stay free: 4,096 bytes at a time.
  hog.free_run(held.back(), 1);
  hog.free_run(held[held.size() - 2], 1);
  std::vector<std::uint8_t> sent(10000), back(10000);
  std::iota(sent.begin(), sent.end(), 0);
  Outcome send_done, reply;
  ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), sent.data(), 10000, record, false), 0);
  ASSERT_TRUE(await(send_done));
  EXPECT_EQ(send_done.length, 10000u) << "the whole message, not its last piece";
  ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back.data(), 10000, record, false), 0);
  ASSERT_TRUE(await(reply));
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.length, 10000u);
  EXPECT_EQ(back, sent);
  hog.detach();
}

TEST_F(IpcTransferTest, DataThatArrivedFirstIsDeliveredInsideTheReceive) {
  const std::uint8_t ping[] = {1, 2, 3};
  Outcome send_done, reply;
  ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), ping, sizeof ping, record, false), 0);
  ASSERT_TRUE(await(send_done));
  // The echo arrives while no receive is posted, and waits.
  const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
  while (client_.poll(kPollSeconds) == 0 && std::chrono::steady_clock::now() < deadline) {
  }
  std::uint8_t back[8] = {};
  ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back, sizeof back, record, false), 0);
  EXPECT_TRUE(reply.done) << "completed before the receive returned";
  EXPECT_EQ(reply.length, sizeof ping);
  EXPECT_EQ(back[2], 3);
}

TEST_F(IpcTransferTest, AReceiveBufferTooSmallFailsTheChannel) {
  const std::uint8_t ping[16] = {};
  Outcome send_done, reply;
  ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), ping, sizeof ping, record, false), 0);
  std::uint8_t back[8];
  ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back, sizeof back, record, false), 0);
  ASSERT_TRUE(await(reply));
  EXPECT_EQ(reply.status, err::kReceiveBufferTooSmall);
  EXPECT_EQ(client_.send_data(channel_, as_user(&send_done), ping, sizeof ping, record, false), err::kConnectionLost);
}

TEST_F(IpcTransferTest, OutOfBandReceivesAndSendsDoNotOverlap) {
  std::uint8_t first[8], second[8];
  Outcome a, b;
  ASSERT_EQ(client_.receive_data(channel_, as_user(&a), first, sizeof first, record, true), 0);
  ASSERT_EQ(client_.receive_data(channel_, as_user(&b), second, sizeof second, record, true), 0);
  EXPECT_TRUE(a.done);
  EXPECT_EQ(a.status, err::kCanceled);
  EXPECT_FALSE(b.done);

  // With no block free, an out-of-band send waits; a second one overlaps.
  BlockArea hog(segment_);
  ASSERT_EQ(hog.attach(), 0);
  while (hog.alloc(1) != kNoBlock) {
  }
  const std::uint8_t notice[4] = {};
  Outcome s1, s2;
  ASSERT_EQ(client_.send_data(channel_, as_user(&s1), notice, sizeof notice, record, true), 0);
  EXPECT_FALSE(s1.done);
  EXPECT_EQ(client_.send_data(channel_, as_user(&s2), notice, sizeof notice, record, true), err::kIncorrectState);
  hog.detach();
}

TEST_F(IpcTransferTest, AnEmptySendIsRefusedAndTheChannelStaysUsable) {
  Outcome empty, send_done, reply;
  const std::uint8_t ping[1] = {7};
  EXPECT_EQ(client_.send_data(channel_, as_user(&empty), ping, 0, record, false), err::kIncorrectState);
  EXPECT_FALSE(empty.done);
  ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), ping, 1, record, false), 0);
  std::uint8_t back[1] = {};
  ASSERT_TRUE(await(send_done));
  ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back, 1, record, false), 0);
  ASSERT_TRUE(await(reply));
  EXPECT_EQ(back[0], 7);
}

// A wake-up with no message behind it, as one that comes after its message
// was taken, is read at the second poll that finds nothing, or at once when
// the caller's wait saw it; a caller whose wait saw nothing leaves it set
// for its next wait.
TEST_F(IpcTransferTest, AWakeUpThatNoMessageFollowsIsReadSoon) {
  const auto signal_set = [&] {
    pollfd p{client_.signal_fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  };
  const auto stray_wake_up = [&] {
    ASSERT_EQ(shm::set_process_signal(shm::own_pid()), 0);
    ASSERT_TRUE(signal_set());
  };
  const std::uint8_t ping[1] = {7};
  std::uint8_t back[1] = {};
  Outcome send_done, reply;
  ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), ping, 1, record, false), 0);
  ASSERT_TRUE(await(send_done));
  ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back, 1, record, false), 0);
  ASSERT_TRUE(await(reply));
  stray_wake_up();
  client_.poll(0);
  client_.poll(0);
  EXPECT_FALSE(signal_set()) << "read by the second poll after the reply";
  stray_wake_up();
  client_.poll(0, SignalSeen::unset);
  EXPECT_TRUE(signal_set());
  client_.poll(0, SignalSeen::set);
  EXPECT_FALSE(signal_set());
}

// While a process announces that it looks at its queue, a reply is posted
// to it without a wake-up; when it does not, the reply wakes it.
TEST_F(IpcTransferTest, APeerLookingAtItsQueueIsSentToWithoutAWakeUp) {
  // A wake-up follows its message, so it is waited for a moment.
  const auto signal_set = [&] {
    pollfd p{client_.signal_fd(), POLLIN, 0};
    return ::poll(&p, 1, 200) == 1;
  };
  // Reads the wake-ups still on their way, such as those of connecting.
  const auto settle = [&] {
    do client_.poll(0, SignalSeen::set);
    while (signal_set());
  };
  const auto round_trip = [&](bool looking) {
    SpinLook& look = *client_.queue_look();
    if (looking) look.announce(SpinClock::now() + kReplyWait);
    const std::uint8_t ping[1] = {7};
    std::uint8_t back[1] = {};
    Outcome send_done, reply;
    ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), ping, 1, record, false), 0);
    ASSERT_TRUE(send_done.done);
    ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back, 1, record, false), 0);
    const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
    while (!look.ready() && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(look.ready());
    // The poster decides right after posting: the look stays announced
    // until that is surely done.
    EXPECT_EQ(signal_set(), !looking);
    look.withdraw();
    client_.poll(0, SignalSeen::set);
    ASSERT_TRUE(reply.done);
    EXPECT_EQ(back[0], 7);
  };
  for (bool looking : {false, true}) {
    settle();
    round_trip(looking);
  }
}

// A wait on the queue's look alone sleeps in the signal and takes the
// reply's wake-up, which the poll then reads no more; a wake-up it takes
// for nothing has the poll read any left with it.
TEST_F(IpcTransferTest, AWaitOnTheQueueAloneTakesTheWakeUpOfItsMessage) {
  struct ShutGate : SpinGate {
    bool open() override { return false; }
    void spun(bool) override {}
  } gate;
  const auto signal_set = [&](int ms) {
    pollfd p{client_.signal_fd(), POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  };
  const auto wait_on_queue = [&] {
    pollfd p{client_.signal_fd(), POLLIN, 0};
    return poll_spinning_first(&p, 1, SpinClock::now(), 10000, client_.queue_look(), &gate);
  };
  do client_.poll(0, SignalSeen::set);
  while (signal_set(200));
  const std::uint8_t ping[1] = {7};
  std::uint8_t back[1] = {};
  Outcome send_done, reply;
  ASSERT_EQ(client_.send_data(channel_, as_user(&send_done), ping, 1, record, false), 0);
  ASSERT_EQ(client_.receive_data(channel_, as_user(&reply), back, 1, record, false), 0);
  ASSERT_EQ(wait_on_queue(), 1);
  EXPECT_FALSE(signal_set(0));
  client_.poll(0);
  ASSERT_TRUE(reply.done);
  EXPECT_EQ(back[0], 7);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(shm::set_process_signal(shm::own_pid()), 0);
  ASSERT_EQ(wait_on_queue(), 1);
  EXPECT_TRUE(signal_set(0));
  client_.poll(0);
  EXPECT_FALSE(signal_set(0));
}

TEST_F(IpcTransferTest, ConnectingToAnUnpublishedServiceFails) {
  DriverHandle h = 0;
  EXPECT_EQ(client_.access_service(kIpc, &h, "Nobody", kEchoType, ""), err::kNotPublished);
  EXPECT_EQ(client_.access_service(10, &h, kService, kEchoType, ""), err::kNotPublished) << "another protocol's kind";
}

TEST_F(IpcTransferTest, AServiceNamedOnlyForLookupsTakesNoConnection) {
  DriverHandle h = 0;
  EXPECT_EQ(client_.access_service(kTcp, &h, kService, kEchoType, ""), err::kCouldNotAccept);
}

}  // namespace
}  // namespace brenvox::net::ipc
