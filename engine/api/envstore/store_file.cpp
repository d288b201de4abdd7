/*
 * Finds, creates and opens the environment store files on disk. locate_store walks a fixed order
 * of folders and fills a StoreLocation, create_store makes a new file in the setup folder, and
 * StoreFile::open takes such a location and holds the file locked until close. Failures travel as
 * error words that join a store error with the system's own code. Opening waits a limited time for
 * another holder of the file.
 */
#include "engine/api/envstore/store_file.h"

#include <chrono>
#include <thread>

#include "engine/api/base/paths.h"
#include "platform/os/errors.h"

namespace brenvox::envstore {

namespace {

constexpr const char* kLocalStoreName = "client.env";
// Tried for the local store only, directly in each root and after all the setup folders.
constexpr const char* kLocalAlternatives[] = {"Orvanel Client Config", "vardune.cfg"};
// The order is the search priority; the empty entry makes the root itself come first.
constexpr const char* kSetupFolders[] = {"", "QUORVANT-SETUP/", "DATABASE/SETUP/", "SETUP/", "Halvern/"};
constexpr const char* kSetupFolder = "QUORVANT-SETUP/";
constexpr std::size_t kPathBuffer = 1024;

// A second writer of a store file is refused with a sharing violation; wait
// for the holder to close, but not for ever.
SysError open_waiting(const std::string& path, bool read_only, OsFile* handle) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyWaitMs);
  for (;;) {
    SysError err = read_only ? os_file_open_read(handle, path.c_str()) : os_file_open(handle, path.c_str());
    // Only a sharing violation is worth another try, and any other outcome returns at once. The
    // deadline is checked after the attempt, so the file is tried at least once.
    if (err != os::kSharingViolation || Clock::now() >= deadline) return err;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// A sharing violation that outlasted the wait means that someone else still holds the file, so it
// is reported as a lock problem and not as a failed open.
ErrorWord open_failure(SysError err) {
  if (err == os::kSharingViolation) return make_error_word(env_error::kCannotLock, err);
  return make_error_word(env_error::kCannotOpen, err);
}

enum class Probe { absent, found, failed };

// One candidate path: absent, or found and opened (then closed again), or
// found but not openable, which ends the search. A file that cannot be
// written is opened for reading and the store becomes read-only.
Probe try_candidate(const std::string& dir, const std::string& name, StoreLocation* where,
                    ErrorWord* error) {
  std::string path = dir + name;
  if (!os_file_attributes(path.c_str())) return Probe::absent;
  bool read_only = os_path_read_only(path.c_str()) != 0;
  OsFile handle = kNoFile;
  SysError err = open_waiting(path, read_only, &handle);
  // The attributes can say writable while the open is still refused as write-protected; the file
  // is then tried once more for reading.
  if (!read_only && err == os::kWriteProtect) {
    read_only = true;
    err = open_waiting(path, true, &handle);
  }
  if (err) {
    *error = open_failure(err);
    return Probe::failed;
  }
  // The open was only a test. StoreFile::open opens the file again from the location filled in
  // here.
  os_file_close(handle);
  where->dir = dir;
  where->name = name;
  where->read_only = read_only;
  return Probe::found;
}

// The name must not be null; both callers check that first. The separators are changed in place in
// the copy, so the caller's text stays as it was.
std::string normalized(const char* name) {
  std::string text = name;
  path_normalize_separators(text.data());
  return text;
}

}  // namespace

ErrorWord StoreFile::open(const StoreLocation& where) {
  // Lets go of a file held from an earlier open, whose handle would otherwise be overwritten and
  // lost.
  close();
  SysError err = open_waiting(where.dir + where.name, where.read_only, &handle_);
  // A missing folder and a missing file give the same error word, so callers need to test for one
  // code only.
  if (err == os::kFileNotFound || err == os::kPathNotFound)
    return make_error_word(env_error::kCannotOpen, os::kFileNotFound);
  if (err) return open_failure(err);
  if ((err = os_file_lock(handle_, 0))) {
    os_file_close(handle_);
    // Without this reset, close would later unlock and close a handle that is already closed.
    handle_ = kNoFile;
    return make_error_word(env_error::kCannotLock, err);
  }
  return 0;
}

// Does nothing when no file is open, so it may be called repeatedly. The lock is given back while
// the handle is still valid.
void StoreFile::close() {
  if (handle_ == kNoFile) return;
  os_file_lock(handle_, 1);
  os_file_close(handle_);
  handle_ = kNoFile;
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

// Finding nothing is not an error: the answer is 0 with found false. A candidate that exists but
// cannot be opened ends the search with its error, so a later file never silently takes its place.
ErrorWord locate_store(int file_id, const char* name, StoreLocation* where, bool* found) {
  *found = false;
  std::string file = file_id == kLocalStoreFile || !name ? kLocalStoreName : normalized(name);
  ErrorWord error = 0;
  auto probe = [&](const std::string& dir, const std::string& candidate) {
    Probe p = try_candidate(dir, candidate, where, &error);
    *found = p == Probe::found;
    return p != Probe::absent;
  };

  // A name with a folder is tried there first, then by its file name.
  auto cut = file.rfind('/');
  // For "data/site.env" the search tries data/site.env, then ./site.env, ./QUORVANT-SETUP/site.env
  // and so on.
  if (cut != std::string::npos) {
    std::string dir = file.substr(0, cut + 1);
    file = file.substr(cut + 1);
    if (probe(dir, file)) return error;
  }

  // The current folder first, then the system directory.
  for (int base = 0; base < 2; ++base) {
    std::string root = "./";
    if (base == 1) {
      char system[kPathBuffer];
      // The system directory is asked for only after the current folder gave nothing, so a failure
      // here cannot hide a store found there.
      if (SysError err = os_windows_dir(system, sizeof system))
        return make_error_word(env_error::kNoPath, err);
      root = std::string(system) + "/";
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
  std::string root = "./";
  if (create_mode == kCreateSystem) {
    char system[kPathBuffer];
    if (SysError err = os_windows_dir(system, sizeof system))
      return make_error_word(env_error::kCannotCreate, err);
    root = std::string(system) + "/";
  }
  std::string dir = root + kSetupFolder;
  SysError err = os_make_dir(dir.c_str());
  // A setup folder that exists already is fine; any other failure ends the call before a file is
  // made.
  if (err && err != os::kAlreadyExists) return make_error_word(env_error::kCannotCreate, err);

  where->dir = dir;
  where->name = file_id == kNamedStoreFile && name ? path_file_name(normalized(name).c_str())
                                                   : kLocalStoreName;
  where->read_only = false;
  std::string path = where->dir + where->name;
  if ((err = os_file_create_private(path.c_str()))) return make_error_word(env_error::kCannotCreate, err);
  return file->open(*where);
}

}  // namespace brenvox::envstore
