// Directory entries in the segment.
#include "engine/net/ipc/server_directory.h"

#include <strings.h>

#include <cstring>

#include "engine/net/ipc/segment_layout.h"
#include "platform/shm/own_process.h"
#include "platform/shm/process_liveness.h"

namespace brenvox::net::ipc {
namespace {

// Keeps the directory as a table of fixed-size entries inside the shared segment, addressed by
// numbers that start at 1, so 0 can mean "none" in results. The public functions check attachment
// and number first, then take the directory mutex for the rest of the call, because the helpers
// above them do no locking. Publishing, finding and renaming go through one search that also
// clears out dead matches. Clearing an entry also frees the buffers it names, so entry and buffers
// always go together.
constexpr std::uint32_t kReservedAtPublication = 0xFFFFFFFF;

bool valid_number(int number) { return number >= 1 && number <= kDirectoryEntries; }

std::uint8_t* entry(SharedSegment& segment, int number) { return segment.data() + entry_offset(number); }
// The stored number doubles as the in-use mark: an entry of all zeros is free.
bool in_use(const std::uint8_t* e) { return load32(e + kEntryNumber) != 0; }

// A text field read within its bounds, whether or not it is terminated.
std::string field_text(const std::uint8_t* e, std::size_t offset, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(e + offset);
  return std::string(text, strnlen(text, size));
}

// Text of exactly `size` bytes is refused, which keeps room for a terminating zero: an 8-byte
// field takes 7 characters. The field is cleared first so that a shorter name leaves no tail of
// the old one. On false the field is unchanged.
bool store_text(std::uint8_t* e, std::size_t offset, std::size_t size, const std::string& text) {
  if (text.size() >= size) return false;
  std::memset(e + offset, 0, size);
  std::memcpy(e + offset, text.data(), text.size());
  return true;
}

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

void release(SharedSegment& segment, std::uint8_t* e) {
  std::uint8_t* d = segment.data();
  const std::uint32_t small = load32(e + kEntrySmallBuffer);
  const std::uint32_t large = load32(e + kEntryLargeBuffer);
  // The buffer numbers come from shared memory, so they are range-checked before they are turned
  // into an address. Small and large buffers are numbered from different starts, each over
  // kBufferCount values.
  if (small >= kFirstSmallBuffer && small < kFirstSmallBuffer + kBufferCount)
    d[small_buffer_offset(static_cast<int>(small)) + kBufferInUse] = 0;
  if (large >= kFirstLargeBuffer && large < kFirstLargeBuffer + kBufferCount)
    d[large_buffer_offset(static_cast<int>(large)) + kBufferInUse] = 0;
  // Must come last: it wipes the buffer numbers read above, and zeroing the entry number is what
  // makes the entry free.
  std::memset(e, 0, kEntryBytes);
}

// The live entry with these names and kind; entries of ended publishers met
// on the way are released. Called with the directory mutex held.
std::uint8_t* find_live(SharedSegment& segment, const std::string& name, const std::string& type, int kind) {
  for (int n = 1; n <= kDirectoryEntries; ++n) {
    std::uint8_t* e = entry(segment, n);
    if (!in_use(e) || e[kEntryKind] != kind) continue;
    if (!same_name(field_text(e, kEntryName, kEntryNameBytes), name) ||
        !same_name(field_text(e, kEntryType, kEntryTypeBytes), type))
      continue;
    // Liveness is tested only after kind and names match, so dead entries under other names stay.
    // After a release the scan goes on, and a live match at a higher number is still found.
    if (shm::process_alive(static_cast<pid_t>(load32(e + kEntryPid)))) return e;
    release(segment, e);
  }
  return nullptr;
}

}  // namespace

int directory_publish(SharedSegment& segment, const std::string& name, const std::string& type, int kind) {
  // Lengths are checked here so that the store_text calls below cannot fail; their results are
  // therefore ignored.
  if (!segment.attached() || name.size() >= kEntryNameBytes || type.size() >= kEntryTypeBytes) return 0;
  SegmentLock lock(segment, kDirectoryMutex);
  // Search and insertion share one lock, so two processes cannot both publish the same names. A
  // dead entry with these names is freed here and can be reused at once.
  if (!lock.ok() || find_live(segment, name, type, kind)) return 0;
  for (int n = 1; n <= kDirectoryEntries; ++n) {
    std::uint8_t* e = entry(segment, n);
    if (in_use(e)) continue;
    std::memset(e, 0, kEntryBytes);
    store32(e + kEntryPid, static_cast<std::uint32_t>(shm::own_pid()));
    store32(e + kEntryReserved, kReservedAtPublication);
    // Until directory_update stores a slot, directory_read gives empty names for this entry.
    store32(e + kEntryQueueSlot, kNoQueueSlot);
    e[kEntryKind] = static_cast<std::uint8_t>(kind);
    store_text(e, kEntryName, kEntryNameBytes, name);
    store_text(e, kEntryType, kEntryTypeBytes, type);
    // Written after the other fields: while the number is still 0 the entry counts as free, and
    // the next publisher wipes it.
    store32(e + kEntryNumber, static_cast<std::uint32_t>(n));
    return n;
  }
  return 0;
}

int directory_find_number(SharedSegment& segment, const std::string& name, const std::string& type, int kind) {
  if (!segment.attached()) return 0;
  SegmentLock lock(segment, kDirectoryMutex);
  if (!lock.ok()) return 0;
  const std::uint8_t* e = find_live(segment, name, type, kind);
  // The number follows from the distance to entry 1: two entries further on gives 2 + 1 = 3. This
  // relies on entries lying kEntryBytes apart.
  return e ? static_cast<int>((e - entry(segment, 1)) / static_cast<std::ptrdiff_t>(kEntryBytes)) + 1 : 0;
}

bool directory_update(SharedSegment& segment, int number, const DirectoryChange& change) {
  if (!segment.attached() || !valid_number(number)) return false;
  SegmentLock lock(segment, kDirectoryMutex);
  if (!lock.ok()) return false;
  std::uint8_t* e = entry(segment, number);
  if (!in_use(e)) return false;
  // The clash check needs the full set of names and kind, so unset ones are filled in from the
  // entry. A change of pid or queue slot alone skips it.
  if (change.name || change.type || change.kind) {
    const std::string name = change.name ? *change.name : field_text(e, kEntryName, kEntryNameBytes);
    const std::string type = change.type ? *change.type : field_text(e, kEntryType, kEntryTypeBytes);
    const int kind = change.kind ? *change.kind : e[kEntryKind];
    if (name.size() >= kEntryNameBytes || type.size() >= kEntryTypeBytes) return false;
    if (find_live(segment, name, type, kind)) return false;
    store_text(e, kEntryName, kEntryNameBytes, name);
    store_text(e, kEntryType, kEntryTypeBytes, type);
  }
  // Reached only once the names are accepted, so a refused change stores neither slot nor pid.
  if (change.queue_slot) store32(e + kEntryQueueSlot, *change.queue_slot);
  if (change.pid) store32(e + kEntryPid, *change.pid);
  return true;
}

bool directory_query(SharedSegment& segment, int number, DirectoryEntry* out) {
  if (!segment.attached() || !valid_number(number)) return false;
  SegmentLock lock(segment, kDirectoryMutex);
  if (!lock.ok()) return false;
  std::uint8_t* e = entry(segment, number);
  if (!in_use(e)) return false;
  const std::uint32_t pid = load32(e + kEntryPid);
  if (!shm::process_alive(static_cast<pid_t>(pid))) {
    release(segment, e);
    return false;
  }
  out->name = field_text(e, kEntryName, kEntryNameBytes);
  out->type = field_text(e, kEntryType, kEntryTypeBytes);
  out->kind = e[kEntryKind];
  out->pid = pid;
  out->queue_slot = load32(e + kEntryQueueSlot);
  return true;
}

bool directory_read(SharedSegment& segment, int number, int kind, std::string* name, std::string* type) {
  if (!segment.attached() || !valid_number(number)) return false;
  SegmentLock lock(segment, kDirectoryMutex);
  if (!lock.ok()) return false;
  const std::uint8_t* e = entry(segment, number);
  // Cleared before the test, so an entry that does not match gives true with empty names and a
  // caller's walk can go on to the next number.
  name->clear();
  type->clear();
  if (in_use(e) && e[kEntryKind] == kind && load32(e + kEntryQueueSlot) != kNoQueueSlot) {
    *name = field_text(e, kEntryName, kEntryNameBytes);
    *type = field_text(e, kEntryType, kEntryTypeBytes);
  }
  return true;
}

void directory_remove(SharedSegment& segment, int number) {
  if (!segment.attached() || !valid_number(number)) return;
  SegmentLock lock(segment, kDirectoryMutex);
  if (lock.ok()) release(segment, entry(segment, number));
}

}  // namespace brenvox::net::ipc
