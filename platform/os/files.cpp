/*
 * Wraps Linux file calls so that they answer SysError codes and carry a share mode. A successful
 * open_file leaves a lock on kShareByte tied to the handle; release_share and claim_share drop and
 * retake that same lock, and closing the last copy of the handle ends it. Byte-range locks go
 * through the same set_lock helper on other offsets. Functions that take a path convert it with
 * native_path first, and failures are turned into codes from errno straight after the failing
 * call.
 */
#include "platform/os/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "platform/os/paths.h"

namespace brenvox::os {

namespace {

// Share modes are a lock on one byte far past any data: writers lock it
// exclusively, readers shared. Open-file-description locks belong to the
// handle, not the process, so two handles of one process conflict as well.
constexpr off_t kShareByte = 0x7FFFFFFFFFFFFFF0;

// POSIX lets a refused lock report either of these two errors, so both count as a conflict.
bool lock_conflict(int err) { return err == EAGAIN || err == EACCES; }

// O_RDONLY is zero and cannot be tested as a bit, so the access bits are masked out and compared.
// A failing fcntl counts as not writable.
bool writable(Handle handle) {
  int flags = ::fcntl(handle, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// Open-file-description locks demand l_pid of zero, which the empty braces provide. F_OFD_SETLK
// does not wait: a conflict comes back at once as an error.
int set_lock(Handle handle, short type, off_t offset, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  return ::fcntl(handle, F_OFD_SETLK, &lock);
}

}  // namespace

// The handle stays kNoHandle until the open, the directory test and the share lock have all
// succeeded; a failure after the open closes the descriptor.
SysError open_file(const char* path, Access access, Disposition disposition, unsigned mode,
                   Handle* handle, Links links) {
  *handle = kNoHandle;
  std::string native = native_path(path);
  int flags = O_CLOEXEC | (access == Access::read ? O_RDONLY : O_RDWR);
  if (disposition == Disposition::create_new) flags |= O_CREAT | O_EXCL;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  int fd = ::open(native.c_str(), flags, static_cast<mode_t>(mode));
  if (fd < 0) {
    // With O_NOFOLLOW a link as the last part of the path fails with ELOOP, which is turned into
    // the promised code here.
    if (links == Links::refuse && errno == ELOOP) return kAccessDenied;
    return error_for_path(errno, native.c_str());
  }
  // Linux opens a directory for reading without complaint, so only a look at the open descriptor
  // tells it from a file.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  if (set_lock(fd, access == Access::read ? F_RDLCK : F_WRLCK, kShareByte, 1) != 0) {
    // Saved first, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    return lock_conflict(err) ? kSharingViolation : error_from_errno(err);
  }
  *handle = fd;
  return kOk;
}

SysError close_file(Handle handle) {
  return ::close(handle) == 0 ? kOk : error_from_errno(errno);
}

// One read may return less than asked, so it repeats until count is reached or the file ends. With
// count 10 and 4 bytes left, the first read gives 4, the next 0, and the answer is kOk with *done
// at 4. After an error *done still tells how much arrived.
SysError read_file(Handle handle, void* buffer, std::size_t count, std::size_t* done) {
  *done = 0;
  auto* p = static_cast<char*>(buffer);
  while (*done < count) {
    ssize_t n = ::read(handle, p + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_from_errno(errno);
    }
    if (n == 0) break;
    *done += static_cast<std::size_t>(n);
  }
  return kOk;
}

SysError write_file(Handle handle, const void* data, std::size_t count, std::size_t* done) {
  *done = 0;
  const auto* p = static_cast<const char*>(data);
  while (*done < count) {
    ssize_t n = ::write(handle, p + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_from_errno(errno);
    }
    // Repeating a write that takes nothing could loop for ever, so it ends as a full disk.
    if (n == 0) return kDiskFull;
    *done += static_cast<std::size_t>(n);
  }
  return kOk;
}

// position may be null when the caller does not need the new offset; it is left untouched on
// failure.
SysError seek_file(Handle handle, std::int64_t offset, Whence whence, std::int64_t* position) {
  int how = whence == Whence::begin ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
  off_t at = ::lseek(handle, static_cast<off_t>(offset), how);
  if (at < 0) return error_from_errno(errno);
  if (position != nullptr) *position = at;
  return kOk;
}

SysError file_size(Handle handle, std::uint64_t* size) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return error_from_errno(errno);
  *size = static_cast<std::uint64_t>(st.st_size);
  return kOk;
}

// Cuts the file when the position is before its end and extends it with zero bytes when it is past
// it. The position itself does not move.
SysError set_end_of_file(Handle handle) {
  off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(handle, at) != 0) return error_from_errno(errno);
  return kOk;
}

SysError flush_file(Handle handle) {
  return ::fsync(handle) == 0 ? kOk : error_from_errno(errno);
}

// A write lock needs a descriptor open for writing, so the kind follows the handle's own access.
// The range must stay clear of kShareByte: locks of one handle do not conflict with each other,
// and unlocking across that byte would give up the share mode too.
SysError lock_range(Handle handle, std::uint64_t offset, std::uint64_t length) {
  short type = writable(handle) ? F_WRLCK : F_RDLCK;
  if (set_lock(handle, type, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0) return kOk;
  return lock_conflict(errno) ? kLockViolation : error_from_errno(errno);
}

SysError unlock_range(Handle handle, std::uint64_t offset, std::uint64_t length) {
  if (set_lock(handle, F_UNLCK, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0) return kOk;
  return error_from_errno(errno);
}

SysError release_share(Handle handle) {
  if (set_lock(handle, F_UNLCK, kShareByte, 1) == 0) return kOk;
  return error_from_errno(errno);
}

// Takes the same kind of lock as open_file did, worked out again from the handle's access. The
// handle stays open when the claim is refused.
SysError claim_share(Handle handle) {
  if (set_lock(handle, writable(handle) ? F_WRLCK : F_RDLCK, kShareByte, 1) == 0) return kOk;
  return lock_conflict(errno) ? kSharingViolation : error_from_errno(errno);
}

SysError handle_use(Handle handle, HandleUse* use) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return error_from_errno(errno);
  use->device = st.st_dev;
  use->inode = st.st_ino;
  use->process = ::getpid();
  return kOk;
}

// The temporary string from native_path lives until the whole expression ends, so its pointer is
// still good during stat. A path that no longer exists answers false.
bool same_use(const HandleUse& use, const char* path) {
  struct stat st;
  return ::getpid() == use.process && ::stat(native_path(path).c_str(), &st) == 0 && st.st_dev == use.device &&
         st.st_ino == use.inode;
}

SysError delete_file(const char* path) {
  std::string native = native_path(path);
  return ::unlink(native.c_str()) == 0 ? kOk : error_for_path(errno, native.c_str());
}

SysError rename_file(const char* from, const char* to) {
  std::string old_native = native_path(from);
  std::string new_native = native_path(to);
  // RENAME_NOREPLACE has the kernel test the target and rename in one step, leaving no gap in
  // which another process could create the target.
  if (::renameat2(AT_FDCWD, old_native.c_str(), AT_FDCWD, new_native.c_str(), RENAME_NOREPLACE) == 0)
    return kOk;
  int err = errno;
  if (err == EEXIST) return kAlreadyExists;
  return error_for_path(err, old_native.c_str());
}

SysError replace_file(const char* from, const char* to) {
  std::string old_native = native_path(from);
  std::string new_native = native_path(to);
  struct stat st;
  // lstat looks at the link itself, where stat would report the file behind it. A missing target
  // makes lstat fail and so passes on to the rename.
  if (::lstat(new_native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kAccessDenied;
  if (::rename(old_native.c_str(), new_native.c_str()) == 0) return kOk;
  return error_for_path(errno, old_native.c_str());
}

SysError path_info(const char* path, PathInfo* info) {
  std::string native = native_path(path);
  struct statx sx;
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return error_for_path(errno, native.c_str());
  info->is_directory = S_ISDIR(sx.stx_mode);
  info->written = sx.stx_mtime.tv_sec;
  // Not every file system records a birth time; the returned mask tells whether stx_btime was
  // filled in.
  info->created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  // errno is only meaningful once access has failed, so the order of these tests matters. Other
  // errors do not make the file read-only.
  info->read_only = ::access(native.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
  struct statvfs vfs;
  info->on_read_only_mount = ::statvfs(native.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
  return kOk;
}

}  // namespace brenvox::os
