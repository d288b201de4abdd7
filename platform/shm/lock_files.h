// The user's private runtime folder and the advisory lock files kept in it.
// One lock file serialises creating, attaching and removing a shared object;
// a second one is held shared by every process that uses the object, so the
// last user, or the first after a crash, can tell that nobody else does.
// Locks held by a process end with it.
#pragma once

#include <string>

namespace brenvox::shm {

// $XDG_RUNTIME_DIR when it is the user's own folder closed to others, else
// a 0700 folder of the user's under the temporary folder (made when
// missing); empty when neither can be had safely.
std::string private_runtime_folder();

class LockFile {
 public:
  LockFile() = default;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile() { close(); }

  // Opens (creating, 0600) the lock file `name` in the runtime folder; 0 or
  // an errno.
  int open(const std::string& name);
  void close();
  // Removes the file's name and closes it. Only for a file that is opened
  // solely under another lock, so nobody can be opening it meanwhile.
  void remove();
  bool is_open() const { return fd_ >= 0; }

  // Waits for the lock; 0 or an errno.
  int lock_exclusive();
  int lock_shared();
  // True when no other process holds the file in any mode; the lock is then
  // held exclusively.
  bool try_exclusive();
  void unlock();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace brenvox::shm
