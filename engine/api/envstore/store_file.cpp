#include "engine/api/envstore/store_file.h"

#include <chrono>
#include <thread>

#include "platform/os/dirs.h"
#include "platform/os/errors.h"
#include "platform/os/paths.h"

namespace brenvox::envstore {

namespace {

constexpr const char* kLocalStoreName = "client.env";
constexpr const char* kLocalAlternatives[] = {"Orvanel Client Config", "vardune.cfg"};
constexpr const char* kSetupFolders[] = {"", "QUORVANT-SETUP/", "DATABASE/SETUP/", "SETUP/", "Halvern/"};
constexpr const char* kSetupFolder = "QUORVANT-SETUP";
constexpr unsigned kPrivateDirMode = 0700;

// A second writer of a store file is refused with a sharing violation; wait
// for the holder to close, but not for ever.
os::SysError open_waiting(const std::string& path, os::Access access, os::Handle* handle) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyWaitMs);
  for (;;) {
    os::SysError err = os::open_file(path.c_str(), access, os::Disposition::open_existing,
                                     os::kPrivateFileMode, handle);
    if (err != os::kSharingViolation || Clock::now() >= deadline) return err;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

ErrorWord open_failure(os::SysError err) {
  if (err == os::kSharingViolation) return make_error_word(env_error::kCannotLock, err);
  return make_error_word(env_error::kCannotOpen, err);
}

bool path_missing(os::SysError err) {
  return err == os::kFileNotFound || err == os::kPathNotFound || err == 20 || err == 123;
}

enum class Probe { absent, found, failed };

// One candidate path: absent, or found and opened (then closed again), or
// found but not openable, which ends the search.
Probe try_candidate(const std::string& dir, const std::string& name, StoreLocation* where,
                    ErrorWord* error) {
  std::string path = dir + name;
  os::PathInfo info;
  os::SysError err = os::path_info(path.c_str(), &info);
  if (path_missing(err)) return Probe::absent;
  bool read_only = !err && (info.read_only || info.on_read_only_mount);
  os::Handle handle = os::kNoHandle;
  err = open_waiting(path, read_only ? os::Access::read : os::Access::read_write, &handle);
  if (!read_only && (err == os::kWriteProtect || err == os::kAccessDenied)) {
    read_only = true;
    err = open_waiting(path, os::Access::read, &handle);
  }
  if (err) {
    *error = open_failure(err);
    return Probe::failed;
  }
  os::close_file(handle);
  where->dir = dir;
  where->name = name;
  where->read_only = read_only;
  return Probe::found;
}

}  // namespace

ErrorWord StoreFile::lock() {
  if (os::SysError err = os::lock_range(handle_, 0, 2)) {
    os::close_file(handle_);
    handle_ = os::kNoHandle;
    return make_error_word(env_error::kCannotLock, err);
  }
  return 0;
}

ErrorWord StoreFile::open(const StoreLocation& where) {
  close();
  std::string path = where.dir + where.name;
  os::SysError err = open_waiting(path, where.read_only ? os::Access::read : os::Access::read_write,
                                  &handle_);
  if (path_missing(err)) return make_error_word(env_error::kCannotOpen, os::kFileNotFound);
  if (err) return open_failure(err);
  return lock();
}

ErrorWord StoreFile::adopt(os::Handle handle) {
  close();
  handle_ = handle;
  return lock();
}

void StoreFile::close() {
  if (handle_ == os::kNoHandle) return;
  os::unlock_range(handle_, 0, 2);
  os::close_file(handle_);
  handle_ = os::kNoHandle;
}

int StoreFile::seek(std::uint32_t pos) {
  std::int64_t at = 0;
  if (os::SysError err = os::seek_file(handle_, pos, os::Whence::begin, &at)) return err;
  return at == pos ? 0 : os::kSeek;
}

int StoreFile::read(void* buf, std::size_t n) {
  std::size_t done = 0;
  if (os::SysError err = os::read_file(handle_, buf, n, &done)) return err;
  return done == n ? 0 : os::kSeek;
}

int StoreFile::write(const void* buf, std::size_t n) {
  std::size_t done = 0;
  if (os::SysError err = os::write_file(handle_, buf, n, &done)) return err;
  return done == n ? 0 : os::kSeek;
}

ErrorWord locate_store(int file_id, const char* name, StoreLocation* where, bool* found) {
  *found = false;
  std::string file = file_id == kLocalStoreFile || !name ? kLocalStoreName : os::native_path(name);
  ErrorWord error = 0;
  auto probe = [&](const std::string& dir, const std::string& candidate) {
    Probe p = try_candidate(dir, candidate, where, &error);
    *found = p == Probe::found;
    return p != Probe::absent;
  };

  // A name with a folder is tried there first, then by its last component.
  auto cut = file.rfind('/');
  if (cut != std::string::npos) {
    std::string dir = file.substr(0, cut + 1);
    file = file.substr(cut + 1);
    if (probe(dir, file)) return error;
  }

  std::string system;
  for (int base = 0; base < 2; ++base) {
    std::string root = "./";
    if (base == 1) {
      if (os::SysError err = os::system_dir(&system)) return make_error_word(env_error::kNoPath, err);
      root = system + "/";
    }
    for (const char* folder : kSetupFolders)
      if (probe(root + folder, file)) return error;
    if (file_id == kLocalStoreFile)
      for (const char* alternative : kLocalAlternatives)
        if (probe(root, alternative)) return error;
  }
  return 0;
}

ErrorWord create_store(int file_id, const char* name, int create_mode, StoreLocation* where,
                       StoreFile* file) {
  std::string root = ".";
  if (create_mode == kCreateSystem) {
    if (os::SysError err = os::system_dir(&root)) return make_error_word(env_error::kCannotCreate, err);
  }
  std::string dir = root + "/" + kSetupFolder;
  os::SysError err = os::make_dir(dir.c_str(), kPrivateDirMode);
  if (err && err != os::kAlreadyExists) return make_error_word(env_error::kCannotCreate, err);

  std::string file_name = kLocalStoreName;
  if (file_id == kNamedStoreFile && name) {
    file_name = os::native_path(name);
    auto cut = file_name.rfind('/');
    if (cut != std::string::npos) file_name = file_name.substr(cut + 1);
  }
  where->dir = dir + "/";
  where->name = file_name;
  where->read_only = false;
  std::string path = where->dir + file_name;
  os::Handle handle = os::kNoHandle;
  err = os::open_file(path.c_str(), os::Access::read_write, os::Disposition::create_new,
                      os::kPrivateFileMode, &handle);
  if (err) return make_error_word(env_error::kCannotCreate, err);
  return file->adopt(handle);
}

}  // namespace brenvox::envstore
