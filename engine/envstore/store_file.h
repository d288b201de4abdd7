// Finding, creating, opening and locking store files on disk.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/files.h"
#include "engine/envstore/store_errors.h"
#include "engine/envstore/store_image.h"

namespace brenvox::envstore {

// Another process holding the store file is waited for this long; then the
// access fails with the lock error instead of hanging.
constexpr int kBusyWaitMs = 10000;

// Where a store file lives: its folder (ending in "/") and its file name.
struct StoreLocation {
  std::string dir;
  std::string name;
  bool read_only = false;  // could only be opened for reading
};

// One store file, open for one access or kept open between accesses:
// closing or parking it drops its locks.
class StoreFile : public StoreIo {
 public:
  StoreFile() = default;
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;
  ~StoreFile() override { close(); }

  bool is_open() const { return handle_ != kNoFile; }
  // Opens for reading (and writing unless read_only) and locks the first two
  // bytes.
  ErrorWord open(const StoreLocation& where);
  // Begins an access: a handle that this process parked on the same file
  // claims its share mode and lock again, waiting for another holder as
  // open does; any other opens the file anew.
  ErrorWord resume(const StoreLocation& where);
  // Ends an access but keeps the handle, without its share mode and lock,
  // so that other processes may use the file until the next access.
  void park();
  // Takes over a handle open for reading and writing and locks it.
  ErrorWord adopt(OsFile handle);
  void close();

  int seek(std::uint32_t pos) override;
  int read(void* buf, std::size_t n) override;
  int write(const void* buf, std::size_t n) override;

 private:
  // Locks the first two bytes, waiting as open does while another handle
  // holds them; a failure closes the handle.
  ErrorWord lock();
  // Waits, as open does, while another handle's share mode refuses ours.
  ErrorWord claim_share();
  OsFile handle_ = kNoFile;
  bool parked_ = false;
  os::HandleUse use_;
};

// Searches for a store file (well-known file id 1, or 13 with a name): with
// a folder in the name, there first; then the current folder and the system
// directory, each with its setup folders and, for the local store, the
// alternative names. The first candidate that exists ends the search: found
// with its location and its file kept in file (parked for the first
// access), or the ErrorWord of a file that cannot be opened.
ErrorWord locate_store(const char* name, StoreLocation* where, bool* found, StoreFile* file);

// Creates a new empty store file in the setup folder of the current folder
// (kEnvCreateLocal) or of the system directory, and opens it in file.
ErrorWord create_store(const char* name, int create_mode, StoreLocation* where, StoreFile* file);

}  // namespace brenvox::envstore
