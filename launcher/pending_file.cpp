// Temporary files renamed into place, and the checks on folders and targets.
#include "launcher/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "launcher/system_error_text.h"

namespace brenvox::gavrotti {
namespace {

// Writes a file under a temporary name and renames it over its target, and vets the folders the
// launcher uses. The calls go create, write as often as needed, then commit; the descriptor and
// the temporary name are the state they share. Whatever is still held when the object dies or
// create is called again is discarded.
constexpr const char* kTemporarySuffix = ".part-XXXXXX";
constexpr unsigned kPrivateFolderMode = 0700;

bool fail(std::string* reason, const std::string& what, int error) {
  *reason = what + ": " + system_error_text(error);
  return false;
}

}  // namespace

PendingFile::~PendingFile() { discard(); }

// Both members are reset, so a second call does nothing; after a commit there is nothing left to
// remove.
void PendingFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool PendingFile::create(const std::string& target, std::string* reason) {
  discard();
  target_ = target;
  std::string name = target + kTemporarySuffix;
  // mkostemp replaces the X's in place, so it needs a writable, terminated copy. The name extends
  // the target's, which keeps both in one folder and so lets rename work.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int fd = ::mkostemp(buffer.data(), O_CLOEXEC);  // a new file, mode 0600
  if (fd < 0) return fail(reason, "impossibile creare un file accanto a " + target, errno);
  fd_ = fd;
  temporary_ = buffer.data();
  return true;
}

bool PendingFile::write(const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t done = ::write(fd_, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    // A write may take only part: with 60 of 100 bytes done, the loop goes on with 40. Zero counts
    // as failure, or the loop might never end.
    if (done <= 0) return false;
    bytes += done;
    count -= static_cast<std::size_t>(done);
  }
  return true;
}

bool PendingFile::commit(unsigned mode, std::string* reason) {
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
    return fail(reason, "impossibile completare " + temporary_, errno);
  int result = ::close(fd_);
  // Cleared before the result is checked, because a descriptor must not be closed twice even when
  // close reports an error.
  fd_ = -1;
  if (result != 0) return fail(reason, "impossibile completare " + temporary_, errno);
  // rename replaces the target in one step, even a program that is running.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    return fail(reason, "impossibile mettere al suo posto " + target_, errno);
  temporary_.clear();
  return true;
}

bool is_symbolic_link(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool prepare_folder(const std::string& folder, std::string* reason) {
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) return fail(reason, "impossibile raggiungere " + folder, errno);
    // Another process may create the folder in between; EEXIST is accepted because the second
    // lstat examines whatever is there.
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
      return fail(reason, "impossibile creare " + folder, errno);
    if (::lstat(folder.c_str(), &info) != 0) return fail(reason, "impossibile raggiungere " + folder, errno);
  }
  if (S_ISLNK(info.st_mode)) {
    *reason = folder + " \xE8 un collegamento simbolico";
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *reason = folder + " non \xE8 una cartella";
    return false;
  }
  // Whoever else may write in it could swap a verified file, such as the
  // installer that is started from it, before it is used.
  if (info.st_uid != ::geteuid()) {
    *reason = folder + " non appartiene all'utente";
    return false;
  }
  if (info.st_mode & (S_IWGRP | S_IWOTH)) {
    *reason = folder + " \xE8 scrivibile da altri utenti";
    return false;
  }
  return true;
}

}  // namespace brenvox::gavrotti
