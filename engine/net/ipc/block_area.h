// The shared block area: runs of fixed-size blocks that carry data from one
// process to another. Each block records its owner (a process, 0 while its
// message is in transit, or none), so that blocks of ended processes can be
// taken back. Layout version 1 keeps 32 blocks of 15,360 bytes and a free
// bit map; version 2 keeps 255 blocks of 2,048 bytes and may grant a shorter
// run than asked. Every block number, run and size read from the area is
// checked against it.
#pragma once

#include <cstdint>

#include "engine/net/ipc/shared_segment.h"

namespace brenvox::net::ipc {

class MessageQueue;

constexpr int kNoBlock = 255;

class BlockArea {
 public:
  explicit BlockArea(SharedSegment& segment) : segment_(segment) {}
  BlockArea(const BlockArea&) = delete;
  BlockArea& operator=(const BlockArea&) = delete;
  ~BlockArea();

  // The queue whose clean-up runs when a reclaim finds room short.
  void bind_queue(MessageQueue* queue) { queue_ = queue; }
  // Takes the area of the attached segment (setting it up on first use in
  // the segment); every call adds a user. 0 or an error.
  int attach();
  void detach();
  bool attached() const { return users_ > 0; }

  // First block of a new run owned by this process, or kNoBlock. With
  // `granted`, version 2 may give a shorter run and says how many bytes it
  // holds.
  int alloc(std::int32_t length, std::uint32_t* granted = nullptr);
  // Frees a run; out-of-range runs are ignored.
  void free_run(int first, std::int32_t length);
  // Records an owner (0 = in transit) for each block of a run in the area.
  void set_owner(int first, std::uint32_t length, std::uint32_t pid);
  // Address of a block, null outside the area.
  std::uint8_t* block_address(int block) const;
  // The block that starts at `address`, or kNoBlock.
  int block_index(const std::uint8_t* address) const;
  // Whether the run lies within the area.
  bool run_fits(int first, std::uint32_t length) const;
  // Takes back blocks of ended processes and purges the queue; nonzero when
  // something was taken back.
  int reclaim();

  std::uint32_t block_size() const { return block_size_; }
  int block_count() const { return block_count_; }

 private:
  int blocks_for(std::uint32_t length) const;
  void set_up();
  int alloc_v1(int blocks, std::uint32_t length, std::uint32_t* granted);
  int alloc_v2(int blocks, std::uint32_t length, std::uint32_t* granted);
  std::uint8_t* owner(int block) const;

  SharedSegment& segment_;
  MessageQueue* queue_ = nullptr;
  int users_ = 0;
  std::uint8_t* area_ = nullptr;
  bool version2_ = true;
  std::uint32_t block_size_ = 0;
  int block_count_ = 0;
};

}  // namespace brenvox::net::ipc
