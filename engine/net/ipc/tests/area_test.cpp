// The message queue and the block area, both layout versions, with a second
// process where the rule is about another process: posting between
// processes, slots and blocks of ended processes, full queues, expiry.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/ipc/block_area.h"
#include "engine/net/ipc/message_queue.h"
#include "engine/net/ipc/segment_layout.h"
#include "engine/net/ipc/tests/process_fixture.h"

namespace brenvox::net::ipc {
namespace {

using testing::ChildProcesses;
using testing::Cue;

// Exercises block allocation and message passing on a real segment under scratch settings. Where a
// rule concerns another process, a child builds its own Areas on the same settings, signals
// through a Cue and then either pauses, so that it stays alive as an owner, or returns a code
// naming the step that failed. The parent checks the behaviour while the child lives, kills it,
// and checks again. Most tests run for both layouts; allocation order is tested per layout because
// the two search differently.
constexpr std::uint8_t kDataKind = 4;
constexpr std::uint32_t kV1Block = 15360;
constexpr std::uint32_t kV2Block = 2048;
constexpr int kV1Blocks = 32;
constexpr int kV2Blocks = 255;

// One process's view of the transport's areas.
struct Areas {
  // Declared first because the other two hold references to it: it is built before them and
  // destroyed after them.
  SharedSegment segment;
  BlockArea blocks{segment};
  MessageQueue queue{segment, blocks};
  // Attaches the segment and the block area but not the queue; tests that need a queue slot call
  // queue.attach themselves.
  int attach(const SegmentSettings& settings) {
    int rc = segment.attach(settings, true);
    if (rc == 0) rc = blocks.attach();
    // The queue takes the block area in its constructor, so the link back can only be made
    // afterwards.
    blocks.bind_queue(&queue);
    return rc;
  }
};

class AreaTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { settings = testing::scratch_settings(GetParam()); }
  void TearDown() override {
    // Children waiting in pause() never end by themselves. They are killed before the objects are
    // removed, as a killed child does not detach.
    children.kill_all();
    testing::remove_segment_objects(settings);
  }
  SegmentSettings settings;
  ChildProcesses children;
};

// Separate fixtures let each allocation test be instantiated for its own layout only.
class BlockAreaV1Test : public AreaTest {};
class BlockAreaV2Test : public AreaTest {};

TEST_P(BlockAreaV1Test, RunsAreFirstFitInTheFreeMap) {
  Areas a;
  ASSERT_EQ(a.attach(settings), 0);
  EXPECT_EQ(a.blocks.alloc(kV1Block * kV1Blocks + 1), kNoBlock) << "above the area fails at once";
  // 15361 bytes need two blocks of 15360, so blocks 0 and 1 are taken and the next request gets 2.
  EXPECT_EQ(a.blocks.alloc(kV1Block + 1), 0) << "two adjacent blocks";
  EXPECT_EQ(a.blocks.alloc(1), 2);
  // Freeing a run of which one block is already free changes nothing.
  a.blocks.free_run(1, 1);
  // Block 1 is already free, so the whole call is refused and block 0 stays taken. The next two
  // requests show it: they get 1 and then 3, not 0.
  a.blocks.free_run(0, 2 * kV1Block);
  EXPECT_EQ(a.blocks.alloc(1), 1);
  EXPECT_EQ(a.blocks.alloc(1), 3) << "block 0 stayed in use";
  // A request for 0 bytes takes a block's bit; freeing 0 bytes gives it back.
  const int empty = a.blocks.alloc(0);
  // The request for 0 bytes really holds block 4: the next one gets 5, and 4 comes back only after
  // the free.
  EXPECT_EQ(empty, 4);
  EXPECT_EQ(a.blocks.alloc(1), 5);
  a.blocks.free_run(empty, 0);
  EXPECT_EQ(a.blocks.alloc(1), 4);
}

TEST_P(BlockAreaV2Test, RunsAreNextFitWithShorterGrants) {
  Areas a;
  ASSERT_EQ(a.attach(settings), 0);
  EXPECT_EQ(a.blocks.alloc(0), kNoBlock);
  EXPECT_EQ(a.blocks.alloc(-1), kNoBlock);
  // The search starts one past the end of the last run (0 in a new area).
  EXPECT_EQ(a.blocks.alloc(2 * kV2Block), 1);
  EXPECT_EQ(a.blocks.alloc(1), 4);
  a.blocks.free_run(1, 2 * kV2Block);
  a.blocks.free_run(4, 1);
  // A run of all 255 blocks can only begin at block 0, so the search has to wrap round to find it.
  ASSERT_EQ(a.blocks.alloc(kV2Block * kV2Blocks), 0);
  // Blocks 10 to 12 are now the only free ones. A request for 4 fails without a grant pointer;
  // with one it gets the run at 10 and 3 * 2048 = 6144 bytes.
  a.blocks.free_run(10, 3 * kV2Block);
  EXPECT_EQ(a.blocks.alloc(4 * kV2Block), kNoBlock) << "no grant asked for, no shorter run";
  std::uint32_t granted = 0;
  EXPECT_EQ(a.blocks.alloc(4 * kV2Block, &granted), 10);
  EXPECT_EQ(granted, 3 * kV2Block);
}

TEST_P(AreaTest, BlockAddressesStayInsideTheArea) {
  Areas a;
  ASSERT_EQ(a.attach(settings), 0);
  const int count = a.blocks.block_count();
  EXPECT_EQ(a.blocks.block_index(a.blocks.block_address(3)), 3);
  // An address inside a block, but not at its start, has no index.
  EXPECT_EQ(a.blocks.block_index(a.blocks.block_address(3) + 1), kNoBlock);
  EXPECT_EQ(a.blocks.block_address(count), nullptr);
  EXPECT_EQ(a.blocks.block_address(-1), nullptr);
  // Two blocks' worth starting at the last block would run past the end, while one block just
  // fits.
  EXPECT_FALSE(a.blocks.run_fits(count - 1, 2 * a.blocks.block_size()));
  EXPECT_TRUE(a.blocks.run_fits(count - 1, a.blocks.block_size()));
  std::uint8_t outside = 0;
  EXPECT_EQ(a.blocks.block_index(&outside), kNoBlock);
}

TEST_P(AreaTest, BlocksOfAnEndedProcessAreTakenBackWhenRoomRunsShort) {
  Areas a;
  ASSERT_EQ(a.attach(settings), 0);
  Cue filled;
  const pid_t hog = children.start([&] {
    Areas mine;
    if (mine.attach(settings) != 0) return 1;
    // One-byte requests take a block each, so the child ends up holding the whole area.
    while (mine.blocks.alloc(1) != kNoBlock) {
    }
    filled.give();
    ::pause();
    return 0;
  });
  ASSERT_TRUE(filled.take());
  // The owner is still alive, so its blocks may not be taken back.
  EXPECT_EQ(a.blocks.alloc(1), kNoBlock);
  children.kill_now(hog);
  // No cleanup is called: the allocation itself has to reclaim the dead child's blocks. Asking for
  // two blocks shows that more than one came back.
  EXPECT_NE(a.blocks.alloc(a.blocks.block_size() * 2), kNoBlock);
}

TEST_P(AreaTest, MessagesPassBetweenProcessesInOrder) {
  Areas a;
  std::uint32_t own = 0;
  ASSERT_EQ(a.attach(settings), 0);
  ASSERT_EQ(a.queue.attach(&own), 0);
  // The child is started after the parent's queue.attach, so it already knows the slot number to
  // post to.
  const pid_t sender = children.start([&] {
    Areas mine;
    std::uint32_t slot = 0;
    if (mine.attach(settings) != 0 || mine.queue.attach(&slot) != 0) return 1;
    const int run = mine.blocks.alloc(5);
    if (run == kNoBlock) return 2;
    std::memcpy(mine.blocks.block_address(run), "hello", 5);
    if (mine.queue.post(own, 11, kDataKind, run, 5) != kQueuePosted) return 3;
    if (mine.queue.post(own, 12, kDataKind, kNoBlock, 0) != kQueuePosted) return 4;
    return 0;
  });
  // The sender has ended before anything is read, so the messages and the block must outlive it.
  ASSERT_EQ(children.wait(sender), 0);
  QueuedMessage m;
  ASSERT_EQ(a.queue.receive(own, &m), kQueueReceived);
  EXPECT_EQ(m.word1, 11u);
  EXPECT_EQ(m.kind, kDataKind);
  ASSERT_NE(a.blocks.block_address(m.block), nullptr);
  EXPECT_EQ(std::memcmp(a.blocks.block_address(m.block), "hello", 5), 0);
  // The receiver frees the block; word2 carries the length given to post, here 5.
  a.blocks.free_run(m.block, static_cast<std::int32_t>(m.word2));
  ASSERT_EQ(a.queue.receive(own, &m), kQueueReceived);
  EXPECT_EQ(m.word1, 12u);
  EXPECT_EQ(m.block, kNoBlock);
  EXPECT_EQ(a.queue.receive(own, &m), kQueueEmpty);
}

TEST_P(AreaTest, QueueErrorsAreReportedByCode) {
  Areas a;
  std::uint32_t own = 0;
  QueuedMessage m;
  ASSERT_EQ(a.attach(settings), 0);
  EXPECT_EQ(a.queue.post(0, 1, kDataKind, kNoBlock, 0), kQueueNotAttached);
  EXPECT_EQ(a.queue.receive(0, &m), kQueueNotAttached);
  ASSERT_EQ(a.queue.attach(&own), 0);
  EXPECT_EQ(a.queue.post(own + 1, 1, kDataKind, kNoBlock, 0), kQueueSlotNotOwned) << "a free slot";
  // Slots run from 0 to kQueueSlots - 1, so this number is just out of range.
  EXPECT_EQ(a.queue.post(kQueueSlots, 1, kDataKind, kNoBlock, 0), kQueueSlotNotOwned);
  Cue attached;
  const pid_t other = children.start([&] {
    Areas mine;
    std::uint32_t slot = 0;
    if (mine.attach(settings) != 0 || mine.queue.attach(&slot) != 0) return 1;
    attached.give();
    ::pause();
    return 0;
  });
  ASSERT_TRUE(attached.take());
  // The child got the next slot after ours, the one that was still free above.
  EXPECT_EQ(a.queue.receive(own + 1, &m), kQueueSlotNotOwned) << "another process's slot";
  // An empty queue answers without the mutex: taking it here would hang.
  ASSERT_EQ(a.segment.lock(kQueueMutex), 0);
  EXPECT_EQ(a.queue.receive(own, &m), kQueueEmpty);
  a.segment.unlock(kQueueMutex);
  children.kill_now(other);
}

TEST_P(AreaTest, SlotsAndNodesOfEndedProcessesArePurged) {
  Areas a;
  std::uint32_t own = 0;
  ASSERT_EQ(a.attach(settings), 0);
  ASSERT_EQ(a.queue.attach(&own), 0);
  Cue full;
  // Slots are handed out in order, so the child's first one follows ours.
  std::uint32_t hog_slot = own + 1;
  const pid_t hog = children.start([&] {
    Areas mine;
    std::uint32_t slot = 0;
    if (mine.attach(settings) != 0) return 1;
    // Takes every remaining slot; `slot` is overwritten each time, as only the holding matters.
    while (mine.queue.attach(&slot) == 0) {
    }
    full.give();
    ::pause();
    return 0;
  });
  ASSERT_TRUE(full.take());
  std::uint32_t extra = 0;
  EXPECT_EQ(a.queue.attach(&extra), kQueueNoSlot) << "the 1,025th slot";
  int posted = 0;
  while (a.queue.post(hog_slot, 1, kDataKind, kNoBlock, 0) == kQueuePosted) ++posted;
  EXPECT_EQ(posted, kQueueNodes);
  // Our own queue is empty, yet the post fails: the nodes are one pool shared by all slots.
  EXPECT_EQ(a.queue.post(own, 1, kDataKind, kNoBlock, 0), kQueueFull);
  children.kill_now(hog);
  EXPECT_EQ(a.queue.post(own, 1, kDataKind, kNoBlock, 0), kQueuePosted) << "the post purges the dead slot";
  // The dead child's slots are free again too, so the attach refused earlier now works.
  EXPECT_EQ(a.queue.attach(&extra), 0);
}

// Gives test names such as Version1 and Version2 in place of bare indexes.
std::string layout_test_name(const ::testing::TestParamInfo<int>& info) {
  return "Version" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AreaTest, ::testing::Values(kLayoutVersion1, kLayoutVersion2), layout_test_name);
INSTANTIATE_TEST_SUITE_P(Layout1, BlockAreaV1Test, ::testing::Values(kLayoutVersion1), layout_test_name);
INSTANTIATE_TEST_SUITE_P(Layout2, BlockAreaV2Test, ::testing::Values(kLayoutVersion2), layout_test_name);

// Unread messages expire only in layout version 2 with an expiry set; the
// owner's next receive then reports the purge once.
struct ExpiryCase {
  int layout_version;
  std::uint32_t expiry_s;
  // Decides both the count expected from cleanup and the child's expected exit code.
  bool expires;
};

class QueueExpiryTest : public ::testing::TestWithParam<ExpiryCase> {
 protected:
  void TearDown() override {
    children.kill_all();
    testing::remove_segment_objects(settings);
  }
  SegmentSettings settings;
  ChildProcesses children;
};

TEST_P(QueueExpiryTest, UnreadMessagesExpireAsSet) {
  const ExpiryCase c = GetParam();
  // Set up here and not in SetUp, because the expiry has to be in the settings before either
  // process attaches.
  settings = testing::scratch_settings(c.layout_version);
  settings.queue_expiry_s = c.expiry_s;
  Areas a;
  std::uint32_t own = 0;
  ASSERT_EQ(a.attach(settings), 0);
  ASSERT_EQ(a.queue.attach(&own), 0);
  Cue attached, read_now;
  const pid_t owner = children.start([&] {
    Areas mine;
    std::uint32_t slot = 0;
    if (mine.attach(settings) != 0 || mine.queue.attach(&slot) != 0) return 1;
    attached.give();
    // The child must not read before the expiry time has passed and the second message is posted.
    if (!read_now.take()) return 2;
    QueuedMessage m;
    int first = mine.queue.receive(slot, &m);
    // Exit code 10 means the purge was reported and message 2 followed; 11 means message 1 was
    // still there. The other codes are failures.
    if (first == kQueuePurged) {
      if (mine.queue.receive(slot, &m) != kQueueReceived || m.word1 != 2) return 3;
      return 10;
    }
    return first == kQueueReceived && m.word1 == 1 ? 11 : 4;
  });
  ASSERT_TRUE(attached.take());
  const std::uint32_t slot = own + 1;
  ASSERT_EQ(a.queue.post(slot, 1, kDataKind, kNoBlock, 0), kQueuePosted);
  a.queue.cleanup();  // the first purge that finds the message starts its timer
  // 2.2 seconds is well past the expiry of 1 second used in the cases.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  // The result is the number of messages purged: 1 if the first one expired, otherwise 0.
  EXPECT_EQ(a.queue.cleanup(), c.expires ? 1 : 0);
  // Posted after the purge, so the child must see the notice first and then this message, with
  // word1 equal to 2.
  ASSERT_EQ(a.queue.post(slot, 2, kDataKind, kNoBlock, 0), kQueuePosted);
  read_now.give();
  EXPECT_EQ(children.wait(owner), c.expires ? 10 : 11);
}

// One case expires; the others change one thing each, an expiry of 0 or layout version 1, and must
// keep the message.
INSTANTIATE_TEST_SUITE_P(Cases, QueueExpiryTest,
                         ::testing::Values(ExpiryCase{kLayoutVersion2, 1, true}, ExpiryCase{kLayoutVersion2, 0, false},
                                           ExpiryCase{kLayoutVersion1, 1, false}),
                         [](const ::testing::TestParamInfo<ExpiryCase>& info) {
                           return "Version" + std::to_string(info.param.layout_version) + "Expiry" +
                                  std::to_string(info.param.expiry_s);
                         });

}  // namespace
}  // namespace brenvox::net::ipc
