// The large-object store: the handle table, the ring of objects in order of
// use, and the bounded table of open files. Temporary object files live in
// a folder private to this process (made on first need, removed when the
// engine stops), so two engine processes never share a file name.
#include "engine/cursors/large_objects.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/wellknown_files.h"
#include "engine/cursors/page_cache.h"
#include "engine/localfiles/file_errors.h"
#include "engine/session/engine_state.h"
#include "engine/values/runtime_hooks.h"
#include "platform/os/dirs.h"
#include "platform/os/errors.h"
#include "platform/os/files.h"

namespace brenvox {

namespace {

constexpr std::size_t kHandleTableGrowth = 8;
constexpr std::uint32_t kZeroChunk = 16384;

struct LargeObject {
  std::uint32_t handle = 0;
  std::uint32_t uses = 0;
  int slot = -1;                           // index in the file-slot table, -1 when closed
  std::optional<std::string> bound_name;   // a named file bound to the object
  bool fresh_content = false;              // bound, and not yet written by a range write
  bool temp_created = false;               // the temporary file exists
  bool writable = false;                   // its open file may be written
  std::uint32_t size = 0;                  // bytes that have reached the file
  LargeObject* next = nullptr;             // ring of all objects, most recent first
  LargeObject* previous = nullptr;
};

}  // namespace

// The objects and their files, held by the engine state from first use.
struct LargeObjectStore {
  LargeObjectStore() { std::fill(std::begin(slots), std::end(slots), os::kNoHandle); }

  std::vector<LargeObject*> handles;  // entry h - 1 holds handle h; its size is the capacity
  std::uint32_t count = 0;
  std::size_t search_start = 0;
  LargeObject* head = nullptr;
  os::Handle slots[kLobFileSlots];
  int open_files = 0;
  int open_limit = kLobFileSlots;
  std::string folder;  // the private folder, empty until made
};

namespace {

LargeObjectStore& store() {
  LargeObjectStore*& s = engine().large_objects;
  if (!s) s = new LargeObjectStore;
  return *s;
}

const ErrorWord kPastLargestSize = make_error_word(err::kWritePastEnd, 0);

// An object's bytes are numbered in 32 bits.
bool beyond_largest_size(std::uint32_t offset, std::uint32_t length) { return length > UINT32_MAX - offset; }

// --- the ring of objects in order of use ---

void ring_unlink(LargeObject* o) {
  LargeObjectStore& s = store();
  if (o->next == o) {
    s.head = nullptr;
  } else {
    o->previous->next = o->next;
    o->next->previous = o->previous;
    if (s.head == o) s.head = o->next;
  }
  o->next = o->previous = nullptr;
}

void ring_link_at_head(LargeObject* o) {
  LargeObjectStore& s = store();
  if (!s.head) {
    o->next = o->previous = o;
  } else {
    o->next = s.head;
    o->previous = s.head->previous;
    s.head->previous->next = o;
    s.head->previous = o;
  }
  s.head = o;
}

LargeObject* object_of(std::uint32_t handle) {
  LargeObjectStore& s = store();
  if (handle == 0 || handle > s.handles.size()) return nullptr;
  return s.handles[handle - 1];
}

// The object of a valid handle, made the most recently used one.
LargeObject* use(std::uint32_t handle) {
  LargeObject* o = object_of(handle);
  if (o && store().head != o) {
    ring_unlink(o);
    ring_link_at_head(o);
  }
  return o;
}

// --- files ---

ErrorWord sys_error(SysError e) { return os_error_to_code(e); }

ErrorWord ensure_folder() {
  LargeObjectStore& s = store();
  if (!s.folder.empty()) return 0;
  const SysError e = os::make_private_temp_dir("brenvox-lob-", &s.folder);
  if (e != os::kOk) s.folder.clear();
  return e == os::kOk ? 0 : sys_error(e);
}

std::string temp_path(const LargeObject* o) { return store().folder + "/" + temp_object_name(o->handle); }

void close_file(LargeObject* o) {
  LargeObjectStore& s = store();
  if (o->slot < 0) return;
  os::close_file(s.slots[o->slot]);
  s.slots[o->slot] = os::kNoHandle;
  o->slot = -1;
  --s.open_files;
}

// Closes the least recently used open file, writing back its object's pages
// first when it is bound to a named file: false when none is open.
bool close_oldest_file() {
  LargeObjectStore& s = store();
  if (!s.head) return false;
  LargeObject* o = s.head->previous;
  for (;;) {
    if (o->slot >= 0) {
      if (o->bound_name) page_cache_flush(o->handle);
      close_file(o);
      return true;
    }
    if (o == s.head) return false;
    o = o->previous;
  }
}

// A bound file is opened for reading until something is written into it,
// so that other readers of the file (another $map of it) are not shut out.
SysError open_path(LargeObject* o, bool for_writing, os::Handle* h) {
  if (o->bound_name) {
    const char* path = o->bound_name->c_str();
    const os::Access access = for_writing ? os::Access::read_write : os::Access::read;
    SysError e = os::open_file(path, access, os::Disposition::open_existing, os::kSharedFileMode, h);
    if (e == os::kFileNotFound)
      e = os::open_file(path, os::Access::read_write, os::Disposition::create_new, os::kSharedFileMode, h);
    return e;
  }
  const std::string path = temp_path(o);
  // The first open makes the file, refusing one that is already there.
  const os::Disposition how = o->temp_created ? os::Disposition::open_existing : os::Disposition::create_new;
  const SysError e = os::open_file(path.c_str(), os::Access::read_write, how, os::kPrivateFileMode, h);
  if (e == os::kOk) o->temp_created = true;
  return e;
}

ErrorWord open_file(LargeObject* o, bool for_writing = false) {
  LargeObjectStore& s = store();
  if (o->slot >= 0 && (o->writable || !for_writing)) return 0;
  close_file(o);
  // Temporary files are always this process's own to write.
  for_writing = for_writing || !o->bound_name;
  if (!o->bound_name) {
    const ErrorWord rc = ensure_folder();
    if (rc != 0) return rc;
  }
  while (s.open_files >= s.open_limit && close_oldest_file()) {
  }
  for (;;) {
    os::Handle h = os::kNoHandle;
    const SysError e = open_path(o, for_writing, &h);
    if (e == os::kOk) {
      o->writable = for_writing;
      const auto free_slot = std::find(std::begin(s.slots), std::end(s.slots), os::kNoHandle);
      o->slot = static_cast<int>(free_slot - std::begin(s.slots));
      *free_slot = h;
      ++s.open_files;
      return 0;
    }
    // The system has run out of files: keep fewer open from now on.
    if (e == os::kTooManyOpenFiles && s.open_limit > kLobLowestFileLimit && s.open_files > 0) {
      --s.open_limit;
      close_oldest_file();
      continue;
    }
    return sys_error(e);
  }
}

ErrorWord seek(LargeObject* o, std::uint32_t offset) {
  std::int64_t at = 0;
  SysError e = os::seek_file(store().slots[o->slot], offset, os::Whence::begin, &at);
  if (e == os::kOk) return 0;
  // A fresh handle may position where the old one could not; the cached
  // pages stay as they are.
  const bool writable = o->writable;
  close_file(o);
  const ErrorWord rc = open_file(o, writable);
  if (rc != 0) return rc;
  e = os::seek_file(store().slots[o->slot], offset, os::Whence::begin, &at);
  return e == os::kOk ? 0 : sys_error(e);
}

ErrorWord write_all(LargeObject* o, const std::uint8_t* data, std::uint32_t length) {
  std::size_t done = 0;
  const SysError e = os::write_file(store().slots[o->slot], data, length, &done);
  if (e != os::kOk) return sys_error(e);
  return done == length ? 0 : sys_error(os::kDiskFull);
}

// Grows the file with zero bytes from the object's size to offset.
ErrorWord extend_to(LargeObject* o, std::uint32_t offset) {
  ErrorWord rc = seek(o, o->size);
  static const std::uint8_t zeros[kZeroChunk] = {};
  for (std::uint32_t at = o->size; rc == 0 && at < offset;) {
    const std::uint32_t n = std::min(offset - at, kZeroChunk);
    rc = write_all(o, zeros, n);
    at += n;
  }
  if (rc == 0) o->size = offset;
  return rc;
}

ErrorWord set_file_end(LargeObject* o, std::uint32_t end) {
  ErrorWord rc = seek(o, end);
  if (rc != 0) return rc;
  const SysError e = os::set_end_of_file(store().slots[o->slot]);
  return e == os::kOk ? 0 : sys_error(e);
}

void remove_temp_file(LargeObject* o) {
  if (o->temp_created) os::delete_file(temp_path(o).c_str());
  o->temp_created = false;
}

void free_object(LargeObject* o) {
  LargeObjectStore& s = store();
  if (o->bound_name) page_cache_flush(o->handle);
  close_file(o);
  page_cache_forget(o->handle);
  if (!o->bound_name) remove_temp_file(o);
  ring_unlink(o);
  s.handles[o->handle - 1] = nullptr;
  delete o;
  if (--s.count == 0) {
    s.handles.clear();
    s.handles.shrink_to_fit();
    s.search_start = 0;
  }
}

}  // namespace

std::uint32_t lob_create(ErrorCode& error) {
  LargeObjectStore& s = store();
  error = 0;
  auto* o = new (std::nothrow) LargeObject;
  if (!o) {
    error = err::kOutOfMemory;
    return 0;
  }
  if (s.count == s.handles.size()) {
    try {
      s.handles.resize(s.handles.size() + kHandleTableGrowth, nullptr);
    } catch (const std::bad_alloc&) {
      delete o;
      error = err::kOutOfMemory;
      return 0;
    }
    s.search_start = s.count;
  }
  std::size_t i = s.search_start % s.handles.size();
  while (s.handles[i]) i = (i + 1) % s.handles.size();
  s.handles[i] = o;
  s.search_start = i + 1;
  o->handle = static_cast<std::uint32_t>(i + 1);
  o->uses = 1;
  ++s.count;
  ring_link_at_head(o);
  return o->handle;
}

void lob_add_use(std::uint32_t handle) {
  if (LargeObject* o = use(handle)) ++o->uses;
}

void lob_release(std::uint32_t handle) {
  LargeObject* o = use(handle);
  if (!o) return;
  if (o->uses > 0) --o->uses;
  if (o->uses == 0) free_object(o);
}

ErrorWord lob_write_range(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                          const std::uint8_t* data) {
  LargeObject* o = use(handle);
  if (!o) return kLobInvalidHandle;
  if (beyond_largest_size(offset, length)) return kPastLargestSize;
  if (o->bound_name && o->fresh_content) {
    // New content for a bound file: its old bytes must not be read back or
    // survive past the end of what is written now.
    o->fresh_content = false;
    o->size = 0;
    page_cache_forget(handle);
    ErrorWord rc = open_file(o, true);
    if (rc == 0) rc = set_file_end(o, 0);
    if (rc != 0) return rc;
  }
  while (length > 0) {
    const std::uint32_t page = offset / kCachePageBytes;
    const std::uint32_t position = offset % kCachePageBytes;
    const std::uint32_t piece = std::min(length, kCachePageBytes - position);
    ErrorWord error = 0;
    std::uint8_t* bytes = page_cache_get(handle, page, error);
    if (!bytes) return error;
    std::memcpy(bytes + position, data, piece);
    page_cache_mark_dirty(handle, page, position + piece);
    offset += piece;
    data += piece;
    length -= piece;
  }
  return 0;
}

ErrorWord lob_read_range(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                         std::uint8_t* buffer) {
  while (length > 0) {
    const std::uint32_t page = offset / kCachePageBytes;
    const std::uint32_t position = offset % kCachePageBytes;
    const std::uint32_t piece = std::min(length, kCachePageBytes - position);
    ErrorWord error = 0;
    const std::uint8_t* bytes = page_cache_get(handle, page, error);
    if (!bytes) return error;
    std::memcpy(buffer, bytes + position, piece);
    offset += piece;
    buffer += piece;
    length -= piece;
  }
  return 0;
}

ErrorWord lob_write(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                    const std::uint8_t* data) {
  LargeObject* o = use(handle);
  if (!o) return kLobInvalidHandle;
  if (beyond_largest_size(offset, length)) return kPastLargestSize;
  ErrorWord rc = open_file(o, true);
  if (rc == 0 && o->size < offset) rc = extend_to(o, offset);
  if (rc == 0) rc = seek(o, offset);
  if (rc == 0) rc = write_all(o, data, length);
  if (rc != 0) return rc;
  if (offset + length > o->size) {
    o->size = offset + length;
    if (o->bound_name) return set_file_end(o, o->size);
  }
  return 0;
}

ErrorWord lob_read(std::uint32_t handle, std::uint32_t offset, std::uint32_t length, std::uint8_t* buffer) {
  LargeObject* o = use(handle);
  if (!o) return kLobInvalidHandle;
  if (offset >= o->size) {
    std::memset(buffer, 0, length);
    return 0;
  }
  ErrorWord rc = open_file(o);
  if (rc == 0) rc = seek(o, offset);
  if (rc != 0) return rc;
  std::uint32_t wanted = length;
  if (offset + length > o->size) {
    std::memset(buffer, 0, length);
    wanted = o->size - offset;
  }
  std::size_t done = 0;
  const SysError e = os::read_file(store().slots[o->slot], buffer, wanted, &done);
  if (e != os::kOk) return sys_error(e);
  // A file cut short by someone else reads as zeros past its end.
  if (done < wanted) std::memset(buffer + done, 0, wanted - done);
  return 0;
}

ErrorWord lob_bind_file(std::uint32_t handle, const std::string& path, std::uint32_t& size) {
  size = 0;
  LargeObject* o = use(handle);
  if (!o) return 0;
  if (o->bound_name) {
    const ErrorWord rc = page_cache_flush(handle);
    if (rc != 0) return rc;
  }
  close_file(o);
  page_cache_forget(handle);
  if (!o->bound_name) remove_temp_file(o);
  o->bound_name = path;
  o->fresh_content = true;
  o->size = 0;
  ErrorWord rc = open_file(o);
  if (rc != 0) {
    o->bound_name.reset();
    return rc;
  }
  std::uint64_t bytes = 0;
  const SysError e = os::file_size(store().slots[o->slot], &bytes);
  if (e != os::kOk || bytes > UINT32_MAX) {
    close_file(o);
    o->bound_name.reset();
    return sys_error(e != os::kOk ? e : os::kFileTooLarge);
  }
  o->size = static_cast<std::uint32_t>(bytes);
  size = o->size;
  close_file(o);
  return 0;
}

ErrorWord lob_size(std::uint32_t handle, std::uint32_t& size) {
  size = 0;
  LargeObject* o = use(handle);
  if (!o) return kLobInvalidHandle;
  const ErrorWord rc = page_cache_flush(handle);
  size = o->size;
  return rc;
}

ErrorWord lob_flush(std::uint32_t handle) {
  LargeObject* o = use(handle);
  if (!o) return kLobInvalidHandle;
  const ErrorWord rc = page_cache_flush(handle);
  if (rc == 0) close_file(o);
  return rc;
}

void lob_close_all() {
  LargeObjectStore& s = store();
  for (LargeObject* o : std::vector<LargeObject*>(s.handles))
    if (o) free_object(o);
  if (!s.folder.empty()) os::remove_dir(s.folder.c_str());
  s.folder.clear();
}

void lob_reset_slots() {
  LargeObjectStore& s = store();
  std::fill(std::begin(s.slots), std::end(s.slots), os::kNoHandle);
  s.open_files = 0;
  s.open_limit = kLobFileSlots;
}

void install_large_object_hooks() {
  RuntimeHooks hooks = runtime_hooks();
  hooks.lob_add_use = lob_add_use;
  hooks.lob_release = lob_release;
  hooks.lob_create = lob_create;
  hooks.lob_read_range = lob_read_range;
  hooks.lob_write_range = lob_write_range;
  set_runtime_hooks(hooks);
}

std::uint32_t lob_object_count() { return store().count; }
int lob_open_file_count() { return store().open_files; }
int lob_open_file_limit() { return store().open_limit; }
void lob_set_open_file_limit(int limit) { store().open_limit = std::clamp(limit, kLobLowestFileLimit, kLobFileSlots); }
std::string lob_private_folder() { return store().folder; }

}  // namespace brenvox
