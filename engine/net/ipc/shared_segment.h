// The shared segment: one per user and layout version, mapped once by each
// process that uses the shared-memory transport, with its set of four
// cross-process mutexes. Creating, attaching and removing it are serialised
// by a lock file; the first process to attach when nobody else uses it
// (re)creates it, so a segment left by a crashed process is never reused,
// and the last to detach removes it. A SharedSegment counts its users within
// the process; the transport shares one, process_segment().
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/ipc/segment_layout.h"
#include "platform/shm/lock_files.h"
#include "platform/shm/shared_object.h"

namespace brenvox::net::ipc {

constexpr const char* kDefaultSegmentBase = "HALVERN_SHARED_MEM";
constexpr const char* kVersion1MappingName = "HALVERN_SHARED_MEM_V3";
constexpr std::size_t kMaxMappingName = 31;

struct SegmentSettings {
  std::string base_name = kDefaultSegmentBase;
  int layout_version = 2;
  // Unread queued messages expire after this many seconds; 0 = never.
  std::uint32_t queue_expiry_s = 30;
};

// Members of the mutex set: what each one guards.
enum SegmentMutex : int { kQueueMutex = 0, kBlockMutex = 1, kDirectoryMutex = 2 };
constexpr int kSegmentMutexCount = 4;
// The two areas handed out by area().
enum SegmentArea : int { kQueueArea = 0, kBlockArea = 1 };

// Attach results besides 0, an errno and kUnknownSharedMemoryVersion.
constexpr int kMappingNameDoesNotFit = 2;
constexpr int kSegmentVersionMismatch = 5;
constexpr int kBadMutexAddress = -1;

class SharedSegment {
 public:
  SharedSegment() = default;
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;
  ~SharedSegment();

  // Adds a user, mapping the segment on the first; `create` lets the call
  // make the segment when nobody uses one. 0 or an error (see above).
  int attach(const SegmentSettings& settings, bool create);
  // Drops a user; the last one unmaps, and removes the segment when no other
  // process uses it.
  void detach();
  bool attached() const { return users_ > 0; }
  int users() const { return users_; }

  std::uint8_t* data() const { return segment_.data() + kHeaderBytes; }
  std::size_t data_size() const { return segment_.size() - kHeaderBytes; }
  std::uint8_t* area(SegmentArea index) const;
  // Takes an area of an attached segment, adding a user;
  // kInternalError when the segment is not attached. release_area drops
  // the user again.
  int area_get(SegmentArea index, std::uint8_t** address);
  void area_release() { detach(); }
  int layout_version() const { return version_; }
  std::uint32_t queue_expiry_s() const { return expiry_s_; }
  // Processes that have the segment mapped, from its header.
  std::uint32_t mapped_users() const;
  const std::string& mapping_name() const { return name_; }
  // The wake board beside the segment (see wake_board.h); null when the
  // segment's maker made none.
  std::uint8_t* wake_board() const { return wake_board_ ? wake_board_.data() : nullptr; }

  // Waits for the mutex; 0 or an errno. A mutex whose holder died is taken.
  int lock(SegmentMutex index);
  void unlock(SegmentMutex index);

 private:
  int open_existing(std::size_t size);
  int create_new(std::size_t size);
  int remove_stale(std::size_t size);
  void unmap();

  int users_ = 0;
  int version_ = 2;
  std::uint32_t expiry_s_ = 30;
  std::string name_;
  std::string mutex_name_;
  shm::SharedMapping segment_;
  shm::SharedMapping mutexes_;
  shm::SharedMapping wake_board_;
  shm::LockFile users_lock_;
};

// Holds one mutex of the segment for a scope; ok() tells whether it did.
class SegmentLock {
 public:
  SegmentLock(SharedSegment& segment, SegmentMutex index)
      : segment_(segment), index_(index), ok_(segment.lock(index) == 0) {}
  ~SegmentLock() {
    if (ok_) segment_.unlock(index_);
  }
  SegmentLock(const SegmentLock&) = delete;
  SegmentLock& operator=(const SegmentLock&) = delete;
  bool ok() const { return ok_; }

 private:
  SharedSegment& segment_;
  SegmentMutex index_;
  bool ok_;
};

// The object name of the wake board beside the segment named `mapping`.
std::string wake_board_object(const std::string& mapping);

// The segment this process's transport uses.
SharedSegment& process_segment();

}  // namespace brenvox::net::ipc
