// Attaching, creating and removing the shared segment and its mutex set.
#include "engine/net/ipc/shared_segment.h"

#include <errno.h>
#include <pthread.h>

#include <charconv>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/segment_layout.h"
#include "engine/net/ipc/wake_board.h"
#include "engine/wire/protocol_errors.h"
#include "platform/shm/robust_mutex.h"

namespace brenvox::net::ipc {
namespace {

// Brings a process onto the segment and off it again. Attaching takes a gate lock, then uses a
// second lock file to learn whether anyone is using the segment: if not, leftovers are removed and
// a new one may be built, otherwise the existing one is opened. A shared hold on that second file
// then lasts until the final detach, which tries for an exclusive hold to find out whether it was
// the last user. The segment itself records the name of its mutex set, which is how later
// processes find the mutexes.
constexpr const char* kMutexSetBase = "HALVERNMUTEX";
constexpr int kMutexSetAttempts = 1000;
constexpr std::size_t kMutexSetBytes = kSegmentMutexCount * sizeof(pthread_mutex_t);

pthread_mutex_t* mutex_at(const shm::SharedMapping& set, int index) {
  return reinterpret_cast<pthread_mutex_t*>(set.data()) + index;
}

// "COUNT:NAME" from the segment's first 32 bytes: a count of 1..4 and a
// name of 1..31 characters, read within the field.
bool parse_mutex_address(const std::uint8_t* field, std::string* name) {
  const char* text = reinterpret_cast<const char*>(field);
  const std::size_t length = strnlen(text, kMutexAddressBytes);
  // No zero byte within the field means the text is unterminated, and it is refused.
  if (length == kMutexAddressBytes) return false;
  const char* colon = static_cast<const char*>(std::memchr(text, ':', length));
  if (!colon) return false;
  int count = 0;
  // The digits must reach right up to the colon, so "4x:NAME" fails. For "4:HALVERNMUTEX0" the
  // count is 4 and the name length 15 - 2 = 13.
  auto [end, ec] = std::from_chars(text, colon, count);
  if (ec != std::errc() || end != colon || count < 1 || count > kSegmentMutexCount) return false;
  const std::size_t name_length = length - static_cast<std::size_t>(colon + 1 - text);
  if (name_length < 1 || name_length > kMaxMappingName) return false;
  name->assign(colon + 1, name_length);
  return true;
}

std::string mapping_name_for(const SegmentSettings& s) {
  // Layout version 1 has one fixed name and ignores base_name. Version 2 appends its number, as in
  // HALVERN_SHARED_MEM_2, which leaves 29 of the 31 characters for the base.
  if (s.layout_version == kLayoutVersion1) return kVersion1MappingName;
  const std::string base = s.base_name.empty() ? kDefaultSegmentBase : s.base_name;
  return base + "_" + std::to_string(s.layout_version);
}

}  // namespace

SharedSegment::~SharedSegment() {
  while (users_ > 0) detach();
}

std::uint8_t* SharedSegment::area(SegmentArea index) const {
  if (users_ == 0) return nullptr;
  return data() + (index == kQueueArea ? kQueueAreaOffset : kBlockAreaOffset);
}

int SharedSegment::area_get(SegmentArea index, std::uint8_t** address) {
  if (users_ == 0) return err::kInternalError;
  // The added user keeps the mapping in place while the caller holds the address; area_release
  // gives it back.
  ++users_;
  *address = area(index);
  return 0;
}

std::uint32_t SharedSegment::mapped_users() const {
  return users_ > 0 ? load32(segment_.data() + kHeaderUsers) : 0;
}

int SharedSegment::attach(const SegmentSettings& settings, bool create) {
  // Once attached, further calls only count: their settings and `create` are ignored.
  if (users_ > 0) {
    ++users_;
    return 0;
  }
  if (settings.layout_version != kLayoutVersion1 && settings.layout_version != kLayoutVersion2)
    return err::kUnknownSharedMemoryVersion;
  const std::string name = mapping_name_for(settings);
  if (name.empty() || name.size() > kMaxMappingName) return kMappingNameDoesNotFit;
  version_ = settings.layout_version;
  expiry_s_ = settings.queue_expiry_s;
  name_ = name;

  // The gate covers the whole sequence. Without it another process could find the users lock taken
  // while the segment is still being built, and open it half made.
  shm::LockFile gate;
  int rc = gate.open(name_ + ".lock");
  if (rc == 0) rc = gate.lock_exclusive();
  if (rc == 0) rc = users_lock_.open(name_ + ".users");
  if (rc != 0) return rc;
  const std::size_t size = kHeaderBytes + data_bytes(version_);
  // Nobody holding the users lock means nobody uses what the name holds:
  // whatever is there was left by a crash and is replaced.
  if (users_lock_.try_exclusive()) {
    rc = remove_stale(size);
    // Leftovers are removed even when the caller may not create; it then gets ENOENT.
    if (rc == 0) rc = create ? create_new(size) : ENOENT;
  } else {
    rc = open_existing(size);
  }
  // This shared hold is what makes another process's try_exclusive fail for as long as this one is
  // attached.
  if (rc == 0) rc = users_lock_.lock_shared();
  // A segment created just before a failure here keeps its name; with no holder of the users lock,
  // the next attach replaces it.
  if (rc != 0) {
    unmap();
    users_lock_.close();
    return rc;
  }
  // Atomic because detach also changes this count and goes on even when it could not take the
  // gate.
  __atomic_add_fetch(reinterpret_cast<std::uint32_t*>(segment_.data() + kHeaderUsers), 1, __ATOMIC_ACQ_REL);
  users_ = 1;
  return 0;
}

int SharedSegment::remove_stale(std::size_t size) {
  shm::SharedMapping old;
  const std::string object = shm::private_object_name(name_);
  const int rc = shm::open_shared_object(object, size, &old);
  // Another user's object under our name is refused, never removed or used.
  if (rc == EACCES) return rc;
  std::string mutexes;
  // The mutex set's name is known only from the old segment, so it is read before that object
  // goes. If it cannot be parsed the set stays, and create_new steps past its name.
  if (rc == 0 && parse_mutex_address(old.data() + kHeaderBytes + kMutexAddressOffset, &mutexes))
    shm::remove_shared_object(shm::private_object_name(mutexes));
  if (rc == 0 || rc == EINVAL) shm::remove_shared_object(object);
  shm::remove_shared_object(wake_board_object(name_));
  return rc == 0 || rc == EINVAL || rc == ENOENT ? 0 : rc;
}

int SharedSegment::create_new(std::size_t size) {
  int rc = EEXIST;
  // Only a name already taken leads to the next number, from HALVERNMUTEX0 up to HALVERNMUTEX999;
  // other errors end the search.
  for (int n = 0; n < kMutexSetAttempts && rc == EEXIST; ++n) {
    mutex_name_ = kMutexSetBase + std::to_string(n);
    rc = shm::create_shared_object(shm::private_object_name(mutex_name_), kMutexSetBytes, &mutexes_);
  }
  if (rc != 0) return rc;
  for (int i = 0; i < kSegmentMutexCount && rc == 0; ++i) rc = shm::robust_mutex_init(mutex_at(mutexes_, i));
  if (rc == 0) rc = shm::create_shared_object(shm::private_object_name(name_), size, &segment_);
  // Only the mutex set is removed by name, since the segment was not created. The mappings are
  // dropped by attach.
  if (rc != 0) {
    shm::remove_shared_object(shm::private_object_name(mutex_name_));
    return rc;
  }
  // The board only spares wake-ups: a segment without one still works.
  if (shm::create_shared_object(wake_board_object(name_), kWakeBoardBytes, &wake_board_) != 0) wake_board_.unmap();
  std::uint8_t* base = segment_.data();
  store32(base + kHeaderVersion, kIpcVersion);
  std::uint8_t* d = data();
  std::snprintf(reinterpret_cast<char*>(d + kMutexAddressOffset), kMutexAddressBytes, "%d:%s", kSegmentMutexCount,
                mutex_name_.c_str());
  for (int i = 0; i < kBufferCount; ++i) {
    store16(d + small_buffer_offset(kFirstSmallBuffer + i) + kBufferCapacity, kSmallBufferCapacity);
    store16(d + large_buffer_offset(kFirstLargeBuffer + i) + kBufferCapacity, kLargeBufferCapacity);
  }
  return 0;
}

int SharedSegment::open_existing(std::size_t size) {
  int rc = shm::open_shared_object(shm::private_object_name(name_), size, &segment_);
  if (rc != 0) return rc;
  if (load32(segment_.data() + kHeaderVersion) != kIpcVersion) return kSegmentVersionMismatch;
  if (!parse_mutex_address(data() + kMutexAddressOffset, &mutex_name_)) return kBadMutexAddress;
  rc = shm::open_shared_object(shm::private_object_name(mutex_name_), kMutexSetBytes, &mutexes_);
  if (rc == 0 && shm::open_shared_object(wake_board_object(name_), kWakeBoardBytes, &wake_board_) != 0)
    wake_board_.unmap();
  return rc;
}

void SharedSegment::unmap() {
  segment_.unmap();
  mutexes_.unmap();
  wake_board_.unmap();
}

void SharedSegment::detach() {
  if (users_ == 0 || --users_ > 0) return;
  shm::LockFile gate;
  // Without the gate the process still unmaps, but removes nothing; the next attach clears what is
  // left.
  const bool gated = gate.open(name_ + ".lock") == 0 && gate.lock_exclusive() == 0;
  // Has to happen before unmap, as the count lives in the mapping.
  __atomic_sub_fetch(reinterpret_cast<std::uint32_t*>(segment_.data() + kHeaderUsers), 1, __ATOMIC_ACQ_REL);
  unmap();
  // Our own shared hold goes first, so that success of the exclusive try means no other process
  // holds one.
  users_lock_.unlock();
  if (gated && users_lock_.try_exclusive()) {
    shm::remove_shared_object(shm::private_object_name(name_));
    shm::remove_shared_object(shm::private_object_name(mutex_name_));
    shm::remove_shared_object(wake_board_object(name_));
    users_lock_.remove();
  }
  users_lock_.close();
}

int SharedSegment::lock(SegmentMutex index) {
  // An unattached segment gives an error here, which SegmentLock turns into ok() == false.
  if (users_ == 0) return EINVAL;
  return shm::robust_mutex_lock(mutex_at(mutexes_, index));
}

void SharedSegment::unlock(SegmentMutex index) {
  // The check keeps a lock scope that outlives the last detach from touching unmapped mutexes.
  if (users_ > 0) shm::robust_mutex_unlock(mutex_at(mutexes_, index));
}

std::string wake_board_object(const std::string& mapping) { return shm::private_object_name(mapping + "_WAKE"); }

SharedSegment& process_segment() {
  // Made on the first call; at process exit its destructor drops whatever users are left.
  static SharedSegment segment;
  return segment;
}

}  // namespace brenvox::net::ipc
