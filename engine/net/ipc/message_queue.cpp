// Slots and messages of the shared queue.
#include "engine/net/ipc/message_queue.h"

#include <cstring>
#include <ctime>

#include "engine/net/ipc/segment_layout.h"
#include "platform/shm/own_process.h"
#include "platform/shm/process_liveness.h"

namespace brenvox::net::ipc {
namespace {

// Keeps process slots and chains of messages in a shared memory area, reached by byte offsets.
// attach formats the area on first use and takes a slot; post moves a node from the free list to
// the end of a slot's chain, and receive takes the first one off and returns the node. These list
// changes happen under kQueueMutex, which set_up, purge, take_free_node and the remove methods
// expect their caller to hold. A data run travels with its message: it has owner 0 while queued
// and the receiver's process id afterwards.
constexpr std::size_t kQueueAreaFlag = 0;
constexpr std::size_t kSlots = 4;
constexpr std::size_t kSlotBytes = 8;
constexpr std::size_t kSlotPid = 0;
constexpr std::size_t kSlotHead = 4;
constexpr std::size_t kSlotStamp = 6;
// The slots end where the nodes begin: 4 + 8 * 1024 = 8196. The nodes end at 8196 + 12 * 1024 =
// 20484, where the free list head lies. Offsets therefore fit in 16 bits, and 0, which is the
// flag's place, can mark the end of a chain.
constexpr std::size_t kNodes = 8196;
constexpr std::size_t kNodeBytes = 12;
constexpr std::size_t kNodeWord1 = 0;
constexpr std::size_t kNodeWord2 = 4;
constexpr std::size_t kNodeNext = 8;
constexpr std::size_t kNodeBlock = 10;
constexpr std::size_t kNodeKind = 11;
constexpr std::size_t kFreeHead = 20484;
constexpr std::size_t kOccupied = 20486;
static_assert(kOccupied + 2 == kQueueAreaBytes);

// Expiry stamps: none running, and purged.
constexpr std::uint16_t kStampIdle = 0;
constexpr std::uint16_t kStampPurged = 0xFFFF;
// Deadlines stay below this value, so none can be mistaken for kStampPurged.
constexpr std::uint32_t kStampLimit = 65535;

std::uint32_t own_id() { return static_cast<std::uint32_t>(shm::own_pid()); }

}  // namespace

MessageQueue::~MessageQueue() {
  // detach clears area_ when it releases the area, so it is not released twice.
  if (area_) segment_.area_release();
}

std::uint8_t* MessageQueue::slot_at(std::uint32_t slot) const { return area_ + kSlots + kSlotBytes * slot; }

// Accepts only the exact start of a node: 8196 and 8208 pass, 8200 does not, and neither does the
// end mark 0.
bool MessageQueue::valid_node(std::uint16_t offset) const {
  return offset >= kNodes && offset < kNodes + kNodeBytes * kQueueNodes && (offset - kNodes) % kNodeBytes == 0;
}

std::uint8_t* MessageQueue::node_at(std::uint16_t offset) const { return area_ + offset; }

bool MessageQueue::version_ok() const {
  return segment_.layout_version() == kLayoutVersion1 || segment_.layout_version() == kLayoutVersion2;
}

// Clears the slots and links the nodes into one free list, 8196 to 8208 and so on, the last one
// pointing to 0. The flag is written last, so a set-up that was cut short is done again by the
// next attach.
void MessageQueue::set_up() {
  std::memset(area_, 0, kQueueAreaBytes);
  for (int n = 0; n < kQueueNodes; ++n) {
    std::uint8_t* node = area_ + kNodes + kNodeBytes * n;
    const bool last = n == kQueueNodes - 1;
    store16(node + kNodeNext, last ? 0 : static_cast<std::uint16_t>(kNodes + kNodeBytes * (n + 1)));
    node[kNodeBlock] = kNoBlock;
  }
  store16(area_ + kFreeHead, static_cast<std::uint16_t>(kNodes));
  store32(area_ + kQueueAreaFlag, 1);
}

// Each successful call takes another slot, even for a process that already has one. The purge
// comes before the search so that slots of ended processes can be reused.
int MessageQueue::attach(std::uint32_t* slot) {
  if (!area_) {
    const int rc = segment_.area_get(kQueueArea, &area_);
    if (rc != 0) return rc;
    expiry_s_ = segment_.queue_expiry_s();
  }
  SegmentLock lock(segment_, kQueueMutex);
  if (!lock.ok()) return kQueueLockFailed;
  if (load32(area_ + kQueueAreaFlag) == 0) set_up();
  purge();
  for (std::uint32_t n = 0; n < kQueueSlots; ++n) {
    std::uint8_t* s = slot_at(n);
    if (load32(s + kSlotPid) != 0) continue;
    store32(s + kSlotPid, own_id());
    store16(area_ + kOccupied, static_cast<std::uint16_t>(load16(area_ + kOccupied) + 1));
    *slot = n;
    return 0;
  }
  return kQueueNoSlot;
}

void MessageQueue::detach(std::uint32_t slot) {
  if (!area_ || !version_ok() || slot >= kQueueSlots || load32(slot_at(slot) + kSlotPid) != own_id()) return;
  {
    SegmentLock lock(segment_, kQueueMutex);
    if (!lock.ok()) return;
    std::uint8_t* s = slot_at(slot);
    remove_all(s);
    store32(s + kSlotPid, 0);
    store16(area_ + kOccupied, static_cast<std::uint16_t>(load16(area_ + kOccupied) - 1));
  }
  // The area is shared by all slots of this process, so it is released only with the last one. The
  // lock's scope has ended by then.
  for (std::uint32_t n = 0; n < kQueueSlots; ++n)
    if (load32(slot_at(n) + kSlotPid) == own_id()) return;
  area_ = nullptr;
  segment_.area_release();
}

// Frees the message's run, whose size is in word2, and puts the node on the free list. This
// overwrites the node's next offset and leaves the slot's chain untouched, so the caller must read
// the one first and mend the other.
void MessageQueue::remove_message(std::uint8_t* node, std::uint16_t offset) {
  if (node[kNodeBlock] != kNoBlock)
    blocks_.free_run(node[kNodeBlock], static_cast<std::int32_t>(load32(node + kNodeWord2)));
  node[kNodeBlock] = kNoBlock;
  store16(node + kNodeNext, load16(area_ + kFreeHead));
  store16(area_ + kFreeHead, offset);
}

void MessageQueue::remove_all(std::uint8_t* slot) {
  std::uint16_t offset = load16(slot + kSlotHead);
  // A chain that leaves the node array or loops is cut where it goes wrong.
  for (int steps = 0; offset != 0 && valid_node(offset) && steps < kQueueNodes; ++steps) {
    std::uint8_t* node = node_at(offset);
    const std::uint16_t next = load16(node + kNodeNext);
    remove_message(node, offset);
    offset = next;
  }
  store16(slot + kSlotHead, 0);
}

// Gives 0 when the list is empty or its head is damaged. A bad next offset ends the list there
// instead of being passed on.
std::uint16_t MessageQueue::take_free_node() {
  const std::uint16_t offset = load16(area_ + kFreeHead);
  if (!valid_node(offset)) return 0;
  const std::uint16_t next = load16(node_at(offset) + kNodeNext);
  store16(area_ + kFreeHead, valid_node(next) ? next : 0);
  return offset;
}

// Appends in order by walking to the end of the chain, since a slot stores only its head. When no
// node is free, it purges once and tries again before reporting kQueueFull.
int MessageQueue::post(std::uint32_t slot, std::uint32_t word1, std::uint8_t kind, int block, std::uint32_t word2) {
  if (!area_) return kQueueNotAttached;
  if (!version_ok()) return kQueueBadVersion;
  if (slot >= kQueueSlots || load32(slot_at(slot) + kSlotPid) == 0) return kQueueSlotNotOwned;
  SegmentLock lock(segment_, kQueueMutex);
  if (!lock.ok()) return kQueueLockFailed;
  std::uint16_t offset = take_free_node();
  if (offset == 0) {
    purge();
    offset = take_free_node();
    if (offset == 0) return kQueueFull;
  }
  std::uint8_t* node = node_at(offset);
  store32(node + kNodeWord1, word1);
  store32(node + kNodeWord2, word2);
  store16(node + kNodeNext, 0);
  node[kNodeBlock] = static_cast<std::uint8_t>(block);
  node[kNodeKind] = kind;
  std::uint8_t* s = slot_at(slot);
  std::uint16_t tail = load16(s + kSlotHead);
  if (!valid_node(tail)) {
    store16(s + kSlotHead, offset);
  } else {
    // The step limit ends the walk even if a damaged chain loops.
    for (int steps = 0; steps < kQueueNodes; ++steps) {
      const std::uint16_t next = load16(node_at(tail) + kNodeNext);
      if (!valid_node(next)) break;
      tail = next;
    }
    store16(node_at(tail) + kNodeNext, offset);
  }
  if (node[kNodeBlock] != kNoBlock) blocks_.set_owner(node[kNodeBlock], word2, 0);
  return kQueuePosted;
}

int MessageQueue::receive(std::uint32_t slot, QueuedMessage* out) {
  *out = QueuedMessage{};
  if (!area_) return kQueueNotAttached;
  if (!version_ok()) return kQueueBadVersion;
  if (slot >= kQueueSlots || load32(slot_at(slot) + kSlotPid) != own_id()) return kQueueSlotNotOwned;
  std::uint8_t* s = slot_at(slot);
  // Read without the lock, so that polling an empty slot stays cheap; the head is read again under
  // the lock below.
  if (load16(s + kSlotHead) == 0) return kQueueEmpty;
  // Reading stops the expiry clock of the slot. If a purge has dropped messages, the owner is told
  // so once, and the message now waiting stays queued for the next call.
  if (segment_.layout_version() == kLayoutVersion2 && exchange16(s + kSlotStamp, kStampIdle) == kStampPurged)
    return kQueuePurged;
  SegmentLock lock(segment_, kQueueMutex);
  if (!lock.ok()) return kQueueLockFailed;
  const std::uint16_t offset = load16(s + kSlotHead);
  if (!valid_node(offset)) {
    store16(s + kSlotHead, 0);
    return kQueueEmpty;
  }
  std::uint8_t* node = node_at(offset);
  const std::uint16_t next = load16(node + kNodeNext);
  store16(s + kSlotHead, valid_node(next) ? next : 0);
  out->word1 = load32(node + kNodeWord1);
  out->word2 = load32(node + kNodeWord2);
  out->kind = node[kNodeKind];
  out->block = node[kNodeBlock];
  // The node goes back to the free list without its run being freed, because the run now passes to
  // the receiver.
  node[kNodeBlock] = kNoBlock;
  store16(node + kNodeNext, load16(area_ + kFreeHead));
  store16(area_ + kFreeHead, offset);
  if (out->block != kNoBlock) blocks_.set_owner(out->block, out->word2, own_id());
  return kQueueReceived;
}

bool MessageQueue::has_messages(std::uint32_t slot) const {
  return area_ && slot < kQueueSlots && load16(slot_at(slot) + kSlotHead) != 0;
}

std::uint32_t MessageQueue::slot_pid(std::uint32_t slot) const {
  return area_ && slot < kQueueSlots ? load32(slot_at(slot) + kSlotPid) : 0;
}

int MessageQueue::cleanup() {
  if (!area_) return 0;
  SegmentLock lock(segment_, kQueueMutex);
  return lock.ok() ? purge() : 0;
}

// Works in two passes: slots of ended processes are emptied and freed, then, in layout version 2
// with an expiry set, live slots that were left unread too long are emptied but kept.
int MessageQueue::purge() {
  int removed = 0;
  const std::uint32_t expiry = expiry_s_;
  std::uint32_t now = 0, deadline = 0;
  if (expiry != 0) {
    // Stamps are the low 16 bits of the clock in seconds; near the wrap the
    // window restarts from 1.
    now = static_cast<std::uint32_t>(std::time(nullptr)) & 0xFFFF;
    // With now at 1000 and an expiry of 300, a slot found with messages is stamped 1300. A later
    // purge drops them once now is above 1300, unless a receive has reset the stamp before.
    deadline = now + expiry;
    if (deadline >= kStampLimit) {
      now = 1;
      deadline = expiry + 1;
    }
    if (expiry + deadline >= kStampLimit) deadline = 1;
  }
  // One process often holds many slots; ask about each process once.
  std::uint32_t last_live = 0;
  for (std::uint32_t n = 0; n < kQueueSlots; ++n) {
    std::uint8_t* s = slot_at(n);
    const std::uint32_t pid = load32(s + kSlotPid);
    if (pid == 0 || pid == last_live) continue;
    if (shm::process_alive(static_cast<pid_t>(pid))) {
      last_live = pid;
      continue;
    }
    store32(s + kSlotPid, 0);
    store16(area_ + kOccupied, static_cast<std::uint16_t>(load16(area_ + kOccupied) - 1));
    remove_all(s);
    removed = 1;
  }
  if (expiry == 0 || segment_.layout_version() != kLayoutVersion2) return removed;
  for (std::uint32_t n = 0; n < kQueueSlots; ++n) {
    std::uint8_t* s = slot_at(n);
    if (load32(s + kSlotPid) == 0 || load16(s + kSlotHead) == 0) continue;
    const std::uint16_t stamp = load16(s + kSlotStamp);
    if (stamp == kStampIdle) {
      store16(s + kSlotStamp, static_cast<std::uint16_t>(deadline));
    } else if (stamp < now) {
      remove_all(s);
      // This value is never below now, so the slot is not purged again until receive has reset the
      // stamp and told the owner.
      store16(s + kSlotStamp, kStampPurged);
      removed = 1;
    }
  }
  return removed;
}

}  // namespace brenvox::net::ipc
