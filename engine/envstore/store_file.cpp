/*
 * Finds, creates and opens store files, and shares them with other processes through a share mode
 * and a byte lock. A handle comes in through open or adopt, is parked between accesses without
 * share and lock, and is made ready again by resume. Whenever another holder is in the way, the
 * attempt is repeated until a deadline, after which the last system error is returned inside an
 * error word.
 */
#include "engine/envstore/store_file.h"

#include <chrono>
#include <thread>

#include "engine/base/error_codes.h"
#include "engine/base/wellknown_files.h"
#include "engine/envstore/env_store.h"
#include "platform/os/errors.h"

namespace brenvox::envstore {

namespace {

using Clock = std::chrono::steady_clock;

// A second writer of a store file is refused with a sharing or lock
// violation; the holder is waited for, but not for ever.
bool wait_for_holder(Clock::time_point deadline) {
  // False ends the caller's loop with its last violation still in err, which then becomes the
  // reported error.
  if (Clock::now() >= deadline) return false;
  std::this_thread::sleep_for(std::chrono::microseconds(500));
  return true;
}

Clock::time_point busy_deadline() { return Clock::now() + std::chrono::milliseconds(kBusyWaitMs); }

ErrorWord open_failure(SysError err) {
  if (err == os::kSharingViolation) return make_error_word(err::kStoreCannotLock, err);
  return make_error_word(err::kStoreCannotOpen, err);
}

int file_id_of(const char* name) { return name ? kFileNamedStore : kFileLocalStore; }

}  // namespace

// Expects an open handle that is not locked yet. It has its own deadline, so an open may wait up
// to 10 seconds for the share mode and as long again for the lock.
ErrorWord StoreFile::lock() {
  const auto deadline = busy_deadline();
  SysError err;
  do {
    err = os_file_lock(handle_, 0);
  } while (err == os::kLockViolation && wait_for_holder(deadline));
  if (err) {
    // Closed directly, because close() would first unlock a lock that was never obtained.
    os_file_close(handle_);
    handle_ = kNoFile;
    return make_error_word(err::kStoreCannotLock, err);
  }
  return 0;
}

ErrorWord StoreFile::open(const StoreLocation& where) {
  close();
  const std::string path = where.dir + where.name;
  const auto deadline = busy_deadline();
  SysError err;
  do {
    err = where.read_only ? os_file_open_read(&handle_, path.c_str()) : os_file_open(&handle_, path.c_str());
  } while (err == os::kSharingViolation && wait_for_holder(deadline));
  // A missing folder and a missing file are reported with the same context, so callers need to
  // test for only one.
  if (err == os::kFileNotFound || err == os::kPathNotFound)
    return make_error_word(err::kStoreCannotOpen, os::kFileNotFound);
  if (err) return open_failure(err);
  // Recorded so that resume can tell whether the path still names the file behind this handle.
  if ((err = os::handle_use(handle_, &use_))) {
    close();
    return open_failure(err);
  }
  return lock();
}

ErrorWord StoreFile::claim_share() {
  const auto deadline = busy_deadline();
  SysError err;
  do {
    err = os::claim_share(handle_);
  } while (err == os::kSharingViolation && wait_for_holder(deadline));
  return err ? open_failure(err) : 0;
}

// If the file was replaced under the same name while parked, the old handle would reach the wrong
// file; open then closes it and starts afresh. Otherwise the share mode is claimed before the
// lock, the reverse of park.
ErrorWord StoreFile::resume(const StoreLocation& where) {
  if (!parked_ || !os::same_use(use_, (where.dir + where.name).c_str())) return open(where);
  parked_ = false;
  if (ErrorWord err = claim_share()) {
    close();
    return err;
  }
  return lock();
}

// Does nothing when no file is open or it is already parked, so the lock and share are given up
// only once.
void StoreFile::park() {
  if (handle_ == kNoFile || parked_) return;
  os_file_lock(handle_, 1);
  os::release_share(handle_);
  parked_ = true;
}

// Owns the handle from here on, even on failure: each error path closes it, and the caller must
// not.
ErrorWord StoreFile::adopt(OsFile handle) {
  close();
  handle_ = handle;
  if (SysError err = os::handle_use(handle_, &use_)) {
    close();
    return make_error_word(err::kStoreCannotOpen, err);
  }
  return lock();
}

void StoreFile::close() {
  if (handle_ == kNoFile) return;
  // A parked handle has already given up its lock.
  if (!parked_) os_file_lock(handle_, 1);
  os_file_close(handle_);
  handle_ = kNoFile;
  parked_ = false;
}

int StoreFile::seek(std::uint32_t pos) { return os_file_seek(handle_, pos); }

int StoreFile::read(void* buf, std::size_t n) {
  SysError err = 0;
  os_file_read(handle_, buf, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n), &err);
  return err;
}

int StoreFile::write(const void* buf, std::size_t n) {
  return os_file_write(handle_, buf, static_cast<std::uint32_t>(n));
}

ErrorWord locate_store(const char* name, StoreLocation* where, bool* found, StoreFile* file) {
  *found = false;
  const auto deadline = busy_deadline();
  for (;;) {
    // Set anew on each round, since locate_file reports through it how the file was opened.
    int mode = kOpenBest;
    SysError err = 0;
    OsFile handle = kNoFile;
    int result = locate_file(&handle, file_id_of(name), 0, kSearchBoth, nullptr, name, &where->dir,
                             &where->name, &mode, &err);
    if (result == 0) {
      where->read_only = mode == kOpenRead;
      *found = true;
      // Adopting records the file's identity for resume; parking right after lets other processes
      // in until the first access.
      if (ErrorWord locked = file->adopt(handle)) return locked;
      file->park();
      return 0;
    }
    // No candidate exists: success with *found still false, which leaves the decision to create to
    // the caller.
    if (result == 1) return 0;
    if (result == -2) return make_error_word(err::kStoreNoPath, err);
    // Only a sharing violation is worth another search; other errors are returned at once.
    if (err != os::kSharingViolation || !wait_for_holder(deadline)) return open_failure(err);
  }
}

ErrorWord create_store(const char* name, int create_mode, StoreLocation* where, StoreFile* file) {
  // The search has just been made; a file that appeared since is another
  // process's new store and must not be overwritten.
  const int mode = (create_mode == kEnvCreateLocal ? kCreateLocal : kCreateWindows) | kCreateNoSearch;
  OsFile handle = kNoFile;
  SysError err = 0;
  if (wellknown_file_path(&handle, file_id_of(name), 0, mode, name, &where->dir, &where->name, &err) != 0)
    return make_error_word(err::kStoreCannotCreate, err);
  where->read_only = false;
  // The new file stays locked on return, so the caller can write its first contents before others
  // get in.
  return file->adopt(handle);
}

}  // namespace brenvox::envstore
