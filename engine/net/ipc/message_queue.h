// The shared message queue: one slot per process that uses the transport
// (1,024 in all) and 1,024 fixed message nodes. Others post two words, a
// kind and the first block of a data run to a slot; its owner takes them
// off in order. The queue does not wake anyone: posters signal the owner.
// Slots of ended processes are purged, and in layout version 2 messages an
// owner leaves unread past the expiry are dropped. Every node offset and
// slot number read from the area is checked before use.
#pragma once

#include <cstdint>

#include "engine/net/ipc/block_area.h"
#include "engine/net/ipc/shared_segment.h"

namespace brenvox::net::ipc {

// Results of the queue operations.
enum QueueResult : int {
  kQueueEmpty = 0,
  kQueueReceived = 1,
  kQueuePosted = 0,
  kQueueFull = 1,
  kQueueNoSlot = -1,  // attach: every slot taken
  kQueueLockFailed = -1,
  kQueueNotAttached = -2,
  kQueueSlotNotOwned = -3,
  kQueueBadVersion = -4,
  kQueuePurged = -5,
};

constexpr int kQueueSlots = 1024;
constexpr int kQueueNodes = 1024;

struct QueuedMessage {
  std::uint32_t word1 = 0xFFFFFFFF;
  std::uint8_t kind = 0xFF;
  std::uint16_t block = 0xFFFF;
  std::uint32_t word2 = 0xFFFFFFFF;
};

class MessageQueue {
 public:
  MessageQueue(SharedSegment& segment, BlockArea& blocks) : segment_(segment), blocks_(blocks) {}
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;
  ~MessageQueue();

  // Takes a slot for this process; 0 and the slot, kQueueNoSlot, or the
  // error of taking the area or its lock.
  int attach(std::uint32_t* slot);
  // Gives up a slot of this process, with the messages queued to it.
  void detach(std::uint32_t slot);
  int post(std::uint32_t slot, std::uint32_t word1, std::uint8_t kind, int block, std::uint32_t word2);
  int receive(std::uint32_t slot, QueuedMessage* out);
  // Whether messages wait in a slot, read without the lock: a hint for its
  // owner, which receives them under the lock.
  bool has_messages(std::uint32_t slot) const;
  // The process that owns a slot; 0 when none (or not attached).
  std::uint32_t slot_pid(std::uint32_t slot) const;
  // Purges under the queue's lock; 1 when anything was removed.
  int cleanup();

 private:
  std::uint8_t* slot_at(std::uint32_t slot) const;
  std::uint8_t* node_at(std::uint16_t offset) const;
  bool valid_node(std::uint16_t offset) const;
  bool version_ok() const;
  void set_up();
  int purge();
  void remove_message(std::uint8_t* node, std::uint16_t offset);
  void remove_all(std::uint8_t* slot);
  std::uint16_t take_free_node();

  SharedSegment& segment_;
  BlockArea& blocks_;
  std::uint8_t* area_ = nullptr;
  std::uint32_t expiry_s_ = 0;
};

}  // namespace brenvox::net::ipc
