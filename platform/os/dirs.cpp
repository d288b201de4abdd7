/*
 * Wraps the POSIX directory calls and reports failures as system error numbers. Paths to create,
 * remove or list go through native_path() and lose trailing slashes first. DirStream holds one
 * directory handle from open() to close() and joins its stored path with each name to look up the
 * entry's details. Results are written through the caller's pointer on success alone, so a failed
 * call leaves the old value there.
 */
#include "platform/os/dirs.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace brenvox::os {

namespace {

// Stops at one character, so the root "/" survives while "/a//" becomes "/a".
std::string without_trailing_separator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Creates path and any missing parents with the given mode.
SysError make_dirs(const std::string& path, mode_t mode) {
  struct stat st;
  // Something that exists but is no directory cannot hold the path, hence kPathNotFound.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? kOk : kPathNotFound;
  std::size_t cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0) {
    // Parents come first: for "/a/b/c" the recursion climbs until it meets an existing folder,
    // then creates on the way back. The test for cut > 0 stops it at the root.
    SysError error = make_dirs(path.substr(0, cut), mode);
    if (error != kOk) return error;
  }
  // EEXIST is accepted because another process may create the folder after the stat() above.
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return error_from_errno(errno);
  return kOk;
}

}  // namespace

SysError make_dir(const char* path, unsigned mode) {
  std::string native = without_trailing_separator(native_path(path));
  if (::mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0) return kOk;
  int err = errno;
  // Handled apart because the errno table would turn EEXIST into kFileExists, not kAlreadyExists.
  return err == EEXIST ? kAlreadyExists : error_for_path(err, native.c_str());
}

SysError remove_dir(const char* path) {
  std::string native = without_trailing_separator(native_path(path));
  return ::rmdir(native.c_str()) == 0 ? kOk : error_for_path(errno, native.c_str());
}

SysError DirStream::open(const char* path) {
  close();
  path_ = without_trailing_separator(native_path(path));
  if (path_.empty()) return kPathNotFound;
  DIR* dir = ::opendir(path_.c_str());
  if (dir == nullptr) {
    int err = errno;
    // Here the missing thing is the folder itself, so ENOENT must not become kFileNotFound as in
    // the table.
    return err == ENOENT || err == ENOTDIR ? kPathNotFound : error_from_errno(err);
  }
  dir_ = dir;
  return kOk;
}

SysError DirStream::next(DirEntry* entry) {
  if (dir_ == nullptr) return kInvalidHandle;
  for (;;) {
    // readdir() returns null both at the end and on failure; clearing errno beforehand is what
    // tells the two apart.
    errno = 0;
    struct dirent* d = ::readdir(static_cast<DIR*>(dir_));
    if (d == nullptr) return errno == 0 ? kNoMoreFiles : error_from_errno(errno);
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    PathInfo info;
    // The root already ends in a slash, so it is not given a second one.
    std::string full = path_ == "/" ? "/" + name : path_ + "/" + name;
    // An entry removed while listing is simply passed over.
    if (path_info(full.c_str(), &info) != kOk) continue;
    entry->name = name;
    entry->is_directory = info.is_directory;
    entry->created = info.created;
    entry->written = info.written;
    return kOk;
  }
}

void DirStream::close() {
  if (dir_ != nullptr) ::closedir(static_cast<DIR*>(dir_));
  // Cleared so that a second close(), such as the destructor's, does not release the handle twice.
  dir_ = nullptr;
}

SysError current_dir(std::string* path) {
  // With a null buffer getcwd() allocates one of the needed size, which must be released with
  // free().
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return error_from_errno(errno);
  *path = cwd;
  std::free(cwd);
  return kOk;
}

SysError system_dir(std::string* path) {
  std::string dir;
  const char* configured = std::getenv("BRENVOX_SYSTEM_DIR");
  if (configured != nullptr && *configured != '\0') {
    dir = configured;
  } else {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one. The "/brenvox" below is added to this
    // folder or to the one under HOME, but not to a configured directory.
    if (data_home != nullptr && *data_home == '/') {
      dir = data_home;
    } else {
      const char* home = std::getenv("HOME");
      if (home == nullptr || *home == '\0') return kPathNotFound;
      dir = std::string(home) + "/.local/share";
    }
    dir += "/brenvox";
  }
  dir = without_trailing_separator(native_path(dir.c_str()));
  SysError error = make_dirs(dir, kPrivateDirMode);
  if (error != kOk) return error;
  *path = dir;
  return kOk;
}

std::string temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') return without_trailing_separator(tmp);
  return "/tmp";
}

SysError make_private_temp_dir(const char* prefix, std::string* path) {
  std::string pattern = temp_dir() + "/" + prefix + "XXXXXX";
  // mkdtemp() replaces the six X characters in place, so it needs the string's own writable
  // buffer, which then holds the final name.
  if (!::mkdtemp(pattern.data())) return error_from_errno(errno);
  *path = pattern;
  return kOk;
}

}  // namespace brenvox::os
