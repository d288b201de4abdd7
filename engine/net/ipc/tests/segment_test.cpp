// The shared segment, its mutexes and the server directory across real
// processes: one initialisation under a crowd, take-over of a dead holder's
// lock, re-creation after a crash, refusal of a planted segment, and the
// directory's rules.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/segment_layout.h"
#include "engine/net/ipc/server_directory.h"
#include "engine/net/ipc/shared_segment.h"
#include "engine/net/ipc/tests/process_fixture.h"
#include "engine/wire/protocol_errors.h"
#include "platform/shm/shared_object.h"

namespace brenvox::net::ipc {
namespace {

using testing::ChildProcesses;
using testing::Cue;

// Checks the shared segment and its server directory with real forked processes, since attach
// counts, lock owners and publishers are tied to live processes. The fixture gives each test its
// own segment name, and the children attach through objects of their own to that same name. Cues
// fix the order: a child signals once it has attached, locked or published, and only then does the
// test look at the segment or kill the child. Inside children a failed step becomes a distinct
// exit status or a cue that never arrives.
constexpr int kIpcKind = 4;
constexpr int kAdmKind = 10;
constexpr int kCrowd = 8;
const std::string kType = "Quorvant";

class SegmentTest : public ::testing::Test {
 protected:
  // Children go first, so none is still using the segment when it is removed by name. Attaches are
  // counted, hence the loop: a test that attached twice has to detach twice.
  void TearDown() override {
    children.kill_all();
    while (segment.attached()) segment.detach();
    testing::remove_segment_objects(settings);
  }
  // Opens the object directly by its layout version 2 name, without attaching, so the check does
  // not change the user count. Any failure to open counts as absent.
  bool segment_exists() {
    shm::SharedMapping map;
    return shm::open_shared_object(shm::private_object_name(settings.base_name + "_2"),
                                   kHeaderBytes + kDataBytesV2, &map) == 0;
  }

  SegmentSettings settings = testing::scratch_settings();
  SharedSegment segment;
  ChildProcesses children;
};

TEST_F(SegmentTest, ProcessesAttachingAtOnceInitialiseItOnce) {
  Cue start, ready, finish;
  std::vector<pid_t> crowd;
  for (int i = 0; i < kCrowd; ++i) {
    crowd.push_back(children.start([&, i] {
      SharedSegment mine;
      // Holds each child until the whole crowd has been forked, so that the attaches really
      // overlap.
      if (!start.take()) return 1;
      if (mine.attach(settings, true) != 0) return 2;
      if (directory_publish(mine, "svc" + std::to_string(i), kType, kIpcKind) == 0) return 3;
      ready.give();
      // Keeps the child attached while the test counts users and looks up entries; leaving earlier
      // would lower the count.
      finish.take();
      mine.detach();
      return 0;
    }));
  }
  start.give(kCrowd);
  ASSERT_TRUE(ready.take(kCrowd));
  // A later initialisation would have wiped the earlier entries.
  ASSERT_EQ(segment.attach(settings, false), 0);
  for (int i = 0; i < kCrowd; ++i)
    EXPECT_NE(directory_find_number(segment, "svc" + std::to_string(i), kType, kIpcKind), 0) << i;
  // The eight children and the test process itself make nine.
  EXPECT_EQ(segment.mapped_users(), kCrowd + 1u);
  finish.give(kCrowd);
  for (pid_t pid : crowd) EXPECT_EQ(children.wait(pid), 0);
  // The children have been reaped by now, so this is the last detach and has to remove the object.
  segment.detach();
  EXPECT_FALSE(segment_exists());
}

TEST_F(SegmentTest, TheLastToDetachRemovesIt) {
  ASSERT_EQ(segment.attach(settings, true), 0);
  ASSERT_EQ(segment.attach(settings, true), 0);
  segment.detach();
  EXPECT_TRUE(segment_exists());
  segment.detach();
  EXPECT_FALSE(segment_exists());
  // Without create, attaching does not bring the removed segment back.
  EXPECT_EQ(segment.attach(settings, false), ENOENT);
}

TEST_F(SegmentTest, ALockHeldByAKilledProcessIsTakenOver) {
  ASSERT_EQ(segment.attach(settings, true), 0);
  Cue locked;
  const pid_t holder = children.start([&] {
    SharedSegment mine;
    if (mine.attach(settings, false) != 0 || mine.lock(kDirectoryMutex) != 0) return 1;
    locked.give();
    ::pause();
    return 0;
  });
  ASSERT_TRUE(locked.take());
  // SIGKILL leaves the child no chance to unlock or detach, so the mutex still names a dead
  // holder.
  children.kill_now(holder);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(segment.lock(kDirectoryMutex), 0);
  segment.unlock(kDirectoryMutex);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  // The directory has to be usable after the take-over, not merely unlocked.
  EXPECT_NE(directory_publish(segment, "after", kType, kIpcKind), 0);
}

TEST_F(SegmentTest, ASegmentLeftByACrashIsCreatedAfresh) {
  Cue published;
  const pid_t crashed = children.start([&] {
    SharedSegment mine;
    if (mine.attach(settings, true) != 0) return 1;
    directory_publish(mine, "left", kType, kIpcKind);
    // data() points past the header, so stepping back kHeaderBytes reaches its version word.
    store32(mine.data() - kHeaderBytes + kHeaderVersion, 7);  // garbage it leaves
    published.give();
    ::pause();
    return 0;
  });
  ASSERT_TRUE(published.take());
  children.kill_now(crashed);
  // With no live user left, create starts over in spite of the wrong version word: one user, and
  // the old entry gone. The same mismatch in a segment still in use is refused, as
  // AttachRefusesWhatItMustNotUse shows.
  ASSERT_EQ(segment.attach(settings, true), 0);
  EXPECT_EQ(segment.mapped_users(), 1u);
  EXPECT_EQ(directory_find_number(segment, "left", kType, kIpcKind), 0);
  EXPECT_NE(directory_publish(segment, "left", kType, kIpcKind), 0);
}

TEST_F(SegmentTest, AKilledPublisherCanBeReplaced) {
  ASSERT_EQ(segment.attach(settings, true), 0);
  Cue published;
  const pid_t publisher = children.start([&] {
    SharedSegment mine;
    if (mine.attach(settings, false) != 0 || directory_publish(mine, "svc", kType, kIpcKind) == 0) return 1;
    published.give();
    ::pause();
    return 0;
  });
  ASSERT_TRUE(published.take());
  // Names are compared without regard to case, so SVC meets the child's svc. A result of 0 means
  // not published; entry numbers start at 1.
  EXPECT_EQ(directory_publish(segment, "SVC", kType, kIpcKind), 0) << "a live publisher keeps its name";
  EXPECT_NE(directory_publish(segment, "svc", kType, kAdmKind), 0) << "other kinds never meet";
  children.kill_now(publisher);
  EXPECT_NE(directory_publish(segment, "svc", kType, kIpcKind), 0);
}

TEST_F(SegmentTest, AttachRefusesWhatItMustNotUse) {
  SegmentSettings unknown = settings;
  unknown.layout_version = 3;
  EXPECT_EQ(segment.attach(unknown, true), err::kUnknownSharedMemoryVersion);
  SegmentSettings too_long = settings;
  // With the suffix _2 the mapping name comes to 32 characters.
  too_long.base_name = std::string(30, 'n');
  EXPECT_EQ(segment.attach(too_long, true), kMappingNameDoesNotFit);

  // A live segment of another version word is refused, with or without create.
  ASSERT_EQ(segment.attach(settings, true), 0);
  store32(segment.data() - kHeaderBytes + kHeaderVersion, kIpcVersion + 1);
  for (bool create : {false, true}) {
    const pid_t pid = children.start([&] {
      SharedSegment mine;
      // The result travels as an exit status, which keeps only its low eight bits.
      return mine.attach(settings, create);
    });
    EXPECT_EQ(children.wait(pid), kSegmentVersionMismatch) << create;
  }
  // Puts the right version back before TearDown detaches from the segment.
  store32(segment.data() - kHeaderBytes + kHeaderVersion, kIpcVersion);
}

TEST_F(SegmentTest, AnObjectOthersMayOpenIsRefused) {
  const std::string object = shm::private_object_name(settings.base_name + "_2");
  const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // Set explicitly because the umask can strip bits from the mode given to shm_open. The size
  // below is the one a real segment has, leaving the permissions as what is wrong with the object.
  ASSERT_EQ(::fchmod(fd, 0644), 0);
  ASSERT_EQ(::ftruncate(fd, kHeaderBytes + kDataBytesV2), 0);
  ::close(fd);
  EXPECT_EQ(segment.attach(settings, true), EACCES);
  EXPECT_EQ(segment.attach(settings, false), EACCES);
}

TEST_F(SegmentTest, ASegmentCreatedByAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting an object as another user needs root";
  const std::string object = shm::private_object_name(settings.base_name + "_2");
  const pid_t planter = children.start([&] {
    constexpr uid_t kNobody = 65534;
    // The group has to change first: once the user is no longer root, the process may not change
    // its group. Doing this in a child leaves the test process root.
    if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) return 1;
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::ftruncate(fd, kHeaderBytes + kDataBytesV2) != 0) return 2;
    return 0;
  });
  ASSERT_EQ(children.wait(planter), 0);
  EXPECT_EQ(segment.attach(settings, true), EACCES);
  EXPECT_EQ(segment.attach(settings, false), EACCES);
  shm::remove_shared_object(object);
}

TEST_F(SegmentTest, DirectoryEntriesFollowTheirRules) {
  ASSERT_EQ(segment.attach(settings, true), 0);
  const int n = directory_publish(segment, "Acqua", kType, kIpcKind);
  ASSERT_EQ(n, 1);
  std::string name, type;
  // Until the publisher records its queue slot a lookup does not show it.
  ASSERT_TRUE(directory_read(segment, n, kIpcKind, &name, &type));
  EXPECT_EQ(name, "");
  const std::uint32_t slot = 7;
  EXPECT_TRUE(directory_update(segment, n, DirectoryChange{.queue_slot = &slot}));
  ASSERT_TRUE(directory_read(segment, n, kIpcKind, &name, &type));
  EXPECT_EQ(name, "Acqua");
  EXPECT_EQ(type, kType);
  ASSERT_TRUE(directory_read(segment, n, kAdmKind, &name, &type));
  EXPECT_EQ(name, "") << "another kind reads as empty";
  ASSERT_TRUE(directory_read(segment, 2, kIpcKind, &name, &type)) << "a free entry";
  EXPECT_EQ(name, "");
  EXPECT_FALSE(directory_read(segment, kDirectoryEntries + 1, kIpcKind, &name, &type));

  DirectoryEntry entry;
  ASSERT_TRUE(directory_query(segment, n, &entry));
  EXPECT_EQ(entry.pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(entry.queue_slot, slot);
  EXPECT_EQ(directory_find_number(segment, "ACQUA", "quorvant", kIpcKind), n);

  const int other = directory_publish(segment, "Other", kType, kIpcKind);
  const std::string clash = "acqua";
  // Renaming follows the same rule as publishing: acqua differs from entry 1 only in case, so the
  // change is refused.
  EXPECT_FALSE(directory_update(segment, other, DirectoryChange{.name = &clash}));
  // A name of kEntryNameBytes characters is already too long.
  EXPECT_EQ(directory_publish(segment, std::string(kEntryNameBytes, 'x'), kType, kIpcKind), 0);

  // Entries 1 and 2 are taken by Acqua and Other, so filling starts at 3 and ends with no entry
  // free.
  for (int i = 3; i <= kDirectoryEntries; ++i)
    ASSERT_NE(directory_publish(segment, "s" + std::to_string(i), kType, kIpcKind), 0) << i;
  EXPECT_EQ(directory_publish(segment, "full", kType, kIpcKind), 0);
  directory_remove(segment, other);
  // The only free entry is the one just removed, so its number is handed out again.
  EXPECT_EQ(directory_publish(segment, "full", kType, kIpcKind), other);
}

}  // namespace
}  // namespace brenvox::net::ipc
