// Block runs in the shared block area.
#include "engine/net/ipc/block_area.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/message_queue.h"
#include "engine/net/ipc/segment_layout.h"
#include "engine/wire/protocol_errors.h"
#include "platform/shm/own_process.h"
#include "platform/shm/process_liveness.h"

namespace brenvox::net::ipc {
namespace {

// Hands out runs of adjacent fixed-size blocks from a shared memory area that has one of two
// layouts, chosen by the segment's version. Version 1 keeps a 32-bit free map with owner words
// beside it; in version 2 the owner words alone tell which blocks are free. attach has to succeed
// before blocks can be taken or addressed, and whoever finds the area's flag clear sets the area
// up under the block mutex. Allocation records the calling process as owner, which lets reclaim
// take back the blocks of ended processes when a search finds no room.
constexpr std::uint32_t kFreeOwner = 0xFFFFFFFF;
constexpr std::size_t kAreaFlag = 0;

// Layout version 1.
constexpr std::size_t kV1FreeMap = 4;
constexpr std::size_t kV1BlockSize = 8;
constexpr std::size_t kV1Owners = 12;
// The blocks start right behind the owner words: 12 + 32 * 4 = 140.
constexpr std::size_t kV1Blocks = 140;
constexpr int kV1BlockCount = 32;
constexpr std::uint32_t kV1BlockBytes = 15360;

// Layout version 2.
constexpr std::size_t kV2Owners = 4;
constexpr std::size_t kV2SearchStart = 1028;
constexpr std::size_t kV2BlockSize = 1032;
constexpr std::size_t kV2Blocks = 1036;
constexpr int kV2BlockCount = 255;
constexpr std::uint32_t kV2BlockBytes = 2048;

// The bits of `blocks` blocks from `first` in the version-1 free map (bit 31
// is block 0).
std::uint32_t v1_mask(int first, int blocks) {
  // Built in 64 bits because a run of all 32 blocks would otherwise shift by the full word width.
  // For first 2 and blocks 3, the ones are 7, shifted left by 32 - 2 - 3 = 27, which sets bits 29
  // to 27.
  const std::uint64_t ones = (std::uint64_t{1} << blocks) - 1;
  return static_cast<std::uint32_t>(ones << (kV1BlockCount - first - blocks));
}

std::uint32_t self() { return static_cast<std::uint32_t>(shm::own_pid()); }

// Zero, the free mark and values that are negative as a signed number are no process ids and never
// count as ended, so reclaim leaves such blocks alone.
bool owner_is_ended_process(std::uint32_t owner) {
  return owner != 0 && owner != kFreeOwner && static_cast<std::int32_t>(owner) > 0 &&
         !shm::process_alive(static_cast<pid_t>(owner));
}

}  // namespace

// Detaches once for each attach still counted, so the area is released even if callers did not
// balance their calls.
BlockArea::~BlockArea() {
  while (users_ > 0) detach();
}

int BlockArea::attach() {
  // Further attaches in this object only raise the count; the area is fetched once and released by
  // the last detach.
  if (users_ > 0) {
    ++users_;
    return 0;
  }
  std::uint8_t* area = nullptr;
  int rc = segment_.area_get(kBlockArea, &area);
  if (rc != 0) return rc;
  // Set before the checks because set_up works through area_ and version2_; a failure further down
  // clears it again.
  area_ = area;
  version2_ = segment_.layout_version() == kLayoutVersion2;
  block_count_ = version2_ ? kV2BlockCount : kV1BlockCount;
  const std::uint32_t expected = version2_ ? kV2BlockBytes : kV1BlockBytes;
  {
    SegmentLock lock(segment_, kBlockMutex);
    rc = lock.ok() ? 0 : err::kResourcesUnavailable;
    // The flag is tested under the mutex, so two processes attaching at once cannot both set up
    // the area and wipe blocks already handed out.
    if (rc == 0 && load32(area_ + kAreaFlag) == 0) set_up();
  }
  // The size is read from the area, and must be the one its layout has.
  block_size_ = load32(area_ + (version2_ ? kV2BlockSize : kV1BlockSize));
  // A failed lock keeps its own error code, as the size is judged only when rc is still 0.
  if (rc == 0 && block_size_ != expected) rc = err::kInvalidSharedBlock;
  if (rc != 0) {
    segment_.area_release();
    area_ = nullptr;
    return rc;
  }
  users_ = 1;
  return 0;
}

void BlockArea::set_up() {
  if (version2_) {
    std::memset(area_, 0, kV2Blocks);
    for (int b = 0; b < kV2BlockCount; ++b) store32(area_ + kV2Owners + 4 * b, kFreeOwner);
    store32(area_ + kV2BlockSize, kV2BlockBytes);
  } else {
    std::memset(area_, 0, kV1Blocks);
    // The free mark has all bits set, which in the free map means that all 32 blocks are free.
    store32(area_ + kV1FreeMap, kFreeOwner);
    store32(area_ + kV1BlockSize, kV1BlockBytes);
  }
  // Written last, after the fields that the flag vouches for.
  store32(area_ + kAreaFlag, 1);
}

void BlockArea::detach() {
  if (users_ == 0 || --users_ > 0) return;
  area_ = nullptr;
  segment_.area_release();
}

int BlockArea::blocks_for(std::uint32_t length) const {
  // Rounds up, in 64 bits so that lengths near 4 GB do not wrap. With 2048-byte blocks, 2048 bytes
  // take one block, 2049 take two and 0 takes none.
  return static_cast<int>((static_cast<std::uint64_t>(length) + block_size_ - 1) / block_size_);
}

std::uint8_t* BlockArea::owner(int block) const {
  return area_ + (version2_ ? kV2Owners : kV1Owners) + 4 * static_cast<std::size_t>(block);
}

bool BlockArea::run_fits(int first, std::uint32_t length) const {
  if (users_ == 0 || first < 0 || first >= block_count_) return false;
  // Compares with the room left after `first` instead of adding to it. A zero length fits at any
  // valid block.
  return blocks_for(length) <= block_count_ - first;
}

int BlockArea::alloc(std::int32_t length, std::uint32_t* granted) {
  if (users_ == 0 || length < 0) return kNoBlock;
  const auto bytes = static_cast<std::uint32_t>(length);
  const int blocks = blocks_for(bytes);
  return version2_ ? alloc_v2(blocks, bytes, granted) : alloc_v1(blocks, bytes, granted);
}

int BlockArea::alloc_v1(int blocks, std::uint32_t length, std::uint32_t* granted) {
  if (blocks > kV1BlockCount) return kNoBlock;
  // An empty run still takes a block's bit, so that it can be freed again.
  const int bits = blocks > 0 ? blocks : 1;
  // The lock ends with the loop body, so reclaim can take the same mutex in the condition. The
  // search repeats as long as reclaim reports something gained, and takes the first run that fits.
  do {
    SegmentLock lock(segment_, kBlockMutex);
    if (!lock.ok()) return kNoBlock;
    const std::uint32_t free_map = load32(area_ + kV1FreeMap);
    for (int first = 0; first + bits <= kV1BlockCount; ++first) {
      const std::uint32_t mask = v1_mask(first, bits);
      if ((free_map & mask) != mask) continue;
      store32(area_ + kV1FreeMap, free_map & ~mask);
      for (int b = first; b < first + blocks; ++b) store32(owner(b), self());
      if (granted) *granted = length;
      return first;
    }
  } while (reclaim() != 0);
  return kNoBlock;
}

int BlockArea::alloc_v2(int blocks, std::uint32_t length, std::uint32_t* granted) {
  if (blocks == 0) return kNoBlock;
  // At most two searches: a full-length run is wanted in the first, and only the second, after a
  // reclaim, settles for less.
  for (int round = 0; round < 2; ++round) {
    // The second round follows a reclaim, made without the lock.
    if (round == 1) reclaim();
    SegmentLock lock(segment_, kBlockMutex);
    if (!lock.ok()) return kNoBlock;
    // Finds `blocks` free blocks in [from, count); the longest free run met
    // is kept for a shorter grant.
    int longest_first = kNoBlock, longest = 0;
    auto scan = [&](int from) {
      int run = 0;
      for (int b = from; b < kV2BlockCount; ++b) {
        run = load32(owner(b)) == kFreeOwner ? run + 1 : 0;
        if (run > longest) {
          longest = run;
          longest_first = b - run + 1;
        }
        if (run == blocks) return b - run + 1;
      }
      return static_cast<int>(kNoBlock);
    };
    const std::uint32_t start = load32(area_ + kV2SearchStart);
    // The search resumes beyond the last grant and, if that finds nothing, starts over from block
    // 0. The stored start can be 255 after a grant at the end, which goes directly to the full
    // scan.
    int first = start < static_cast<std::uint32_t>(kV2BlockCount) ? scan(static_cast<int>(start) + 1) : kNoBlock;
    if (first == kNoBlock) {
      longest = 0;
      first = scan(0);
    }
    int taken = blocks;
    if (first == kNoBlock) {
      if (round == 0) continue;
      // A shorter run is given only to a caller that passed `granted` and can thus learn its size.
      // A request for 10000 bytes needs 5 blocks; if the longest run is 3, it gets 6144 bytes.
      if (!granted || longest == 0) return kNoBlock;
      first = longest_first;
      taken = longest;
    }
    store32(area_ + kV2SearchStart, static_cast<std::uint32_t>(first + taken));
    for (int b = first; b < first + taken; ++b) store32(owner(b), self());
    if (granted) *granted = taken < blocks ? static_cast<std::uint32_t>(taken) * block_size_ : length;
    return first;
  }
  return kNoBlock;
}

void BlockArea::free_run(int first, std::int32_t length) {
  if (users_ == 0 || length < 0) return;
  const auto bytes = static_cast<std::uint32_t>(length);
  // Checked before the block count is narrowed to int, and it also keeps the subtraction below
  // from going negative.
  if (bytes > static_cast<std::uint64_t>(block_count_) * block_size_) return;
  const int blocks = blocks_for(bytes);
  if (first < 0 || first > block_count_ - blocks) return;
  if (version2_) {
    for (int b = first; b < first + blocks; ++b) store32(owner(b), kFreeOwner);
    return;
  }
  // Mirrors alloc_v1, where an empty run holds one bit. The next check is needed for that case:
  // first 32 with no blocks passes the range test above, but 32 + 1 exceeds 32.
  const int bits = blocks > 0 ? blocks : 1;
  if (first + bits > kV1BlockCount) return;
  const std::uint32_t mask = v1_mask(first, bits);
  // A run with any block already free is not this caller's to free.
  if ((load32(area_ + kV1FreeMap) & mask) != 0) return;
  SegmentLock lock(segment_, kBlockMutex);
  if (!lock.ok()) return;
  store32(area_ + kV1FreeMap, load32(area_ + kV1FreeMap) | mask);
  for (int b = first; b < first + blocks; ++b) store32(owner(b), kFreeOwner);
}

// Changes only the owner words, not the free map. From then on reclaim judges the run by the new
// process, so it outlives the end of the one that allocated it.
void BlockArea::set_owner(int first, std::uint32_t length, std::uint32_t pid) {
  if (!run_fits(first, length)) return;
  const int blocks = blocks_for(length);
  for (int b = first; b < first + blocks; ++b) store32(owner(b), pid);
}

std::uint8_t* BlockArea::block_address(int block) const {
  if (users_ == 0 || block < 0 || block >= block_count_) return nullptr;
  return area_ + (version2_ ? kV2Blocks : kV1Blocks) + static_cast<std::size_t>(block) * block_size_;
}

int BlockArea::block_index(const std::uint8_t* address) const {
  if (users_ == 0) return kNoBlock;
  const std::uint8_t* first = block_address(0);
  const auto span = static_cast<std::size_t>(block_count_) * block_size_;
  if (address < first || address >= first + span) return kNoBlock;
  const auto offset = static_cast<std::size_t>(address - first);
  // Only the exact start of a block has an index; an address inside one gives kNoBlock.
  return offset % block_size_ == 0 ? static_cast<int>(offset / block_size_) : kNoBlock;
}

int BlockArea::reclaim() {
  int taken = 0;
  {
    SegmentLock lock(segment_, kBlockMutex);
    // Reported as a gain, so alloc_v1 goes round again and its own attempt at the lock decides.
    if (!lock.ok()) return 1;
    for (int b = 0; b < block_count_; ++b) {
      if (!owner_is_ended_process(load32(owner(b)))) continue;
      store32(owner(b), kFreeOwner);
      // In version 1 the map bit has to be set too, because alloc_v1 searches the map and not the
      // owner words.
      if (!version2_) store32(area_ + kV1FreeMap, load32(area_ + kV1FreeMap) | v1_mask(b, 1));
      taken = 1;
    }
  }
  // The mutex is already released when the queue cleans up. The result tells whether blocks were
  // taken back, not how many, plus what the cleanup returns.
  return taken + (queue_ ? queue_->cleanup() : 0);
}

}  // namespace brenvox::net::ipc
