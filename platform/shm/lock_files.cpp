// Runtime folder and flock-based lock files.
#include "platform/shm/lock_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brenvox::shm {
namespace {

// A folder that is no link, belongs to this user and lets nobody else in.
bool is_private_folder(const std::string& path) {
  struct stat st {};
  // lstat judges a link itself and not its target. Any group or other bit fails the mask: 0700
  // passes, 0750 does not.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0077) == 0;
}

int flock_retrying(int fd, int operation) {
  // A signal can interrupt a waiting flock, which is then simply asked again; other errors end the
  // loop.
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::string private_runtime_folder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/' && is_private_folder(xdg)) return xdg;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/brenvox-ipc-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);
  // The result of mkdir is not needed: whether the folder is new, was there before or could not be
  // made, this check decides.
  return is_private_folder(folder) ? folder : std::string();
}

int LockFile::open(const std::string& name) {
  close();
  const std::string folder = private_runtime_folder();
  if (folder.empty()) return EACCES;
  path_ = folder + "/" + name;
  // O_NOFOLLOW refuses a link under this name, and O_CLOEXEC keeps started programs from
  // inheriting the descriptor and, with it, the lock.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd_ < 0 ? errno : 0;
}

void LockFile::remove() {
  // The name goes first, while the descriptor still holds its lock.
  if (fd_ >= 0) ::unlink(path_.c_str());
  close();
}

void LockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int LockFile::lock_exclusive() { return flock_retrying(fd_, LOCK_EX); }
int LockFile::lock_shared() { return flock_retrying(fd_, LOCK_SH); }
// Any error gives false, not just a lock held elsewhere.
bool LockFile::try_exclusive() { return flock_retrying(fd_, LOCK_EX | LOCK_NB) == 0; }
void LockFile::unlock() { flock_retrying(fd_, LOCK_UN); }

}  // namespace brenvox::shm
