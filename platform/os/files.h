// Files as the Windows kernel services offer them. A handle carries a share
// mode: every handle lets others read, none lets others write, so a handle
// opened for writing excludes every other handle of the file, in this process
// or any other, and a handle opened for reading excludes writers. A refused
// open answers kSharingViolation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/errors.h"

namespace brenvox::os {

using Handle = int;
constexpr Handle kNoHandle = -1;

enum class Access { read, read_write };
enum class Disposition { open_existing, create_new };
// Whether a symbolic link as the last part of the path is followed; a
// refused link answers kAccessDenied.
enum class Links { follow, refuse };

// Modes for new files: shared ones (reduced by the umask) and private ones,
// which only the owner may read or write.
constexpr unsigned kSharedFileMode = 0666;
constexpr unsigned kPrivateFileMode = 0600;

// Opens (or creates as a new file) with the share mode above. A directory
// cannot be opened as a file (kAccessDenied); an existing file cannot be
// created (kFileExists).
SysError open_file(const char* path, Access access, Disposition disposition, unsigned mode,
                   Handle* handle, Links links = Links::follow);
SysError close_file(Handle handle);

// Reads up to count bytes (fewer only at the end of the file).
SysError read_file(Handle handle, void* buffer, std::size_t count, std::size_t* done);
// Writes all count bytes unless an error stops it.
SysError write_file(Handle handle, const void* data, std::size_t count, std::size_t* done);

enum class Whence { begin, current, end };
SysError seek_file(Handle handle, std::int64_t offset, Whence whence, std::int64_t* position);
SysError file_size(Handle handle, std::uint64_t* size);
// Sets the end of the file at the current position.
SysError set_end_of_file(Handle handle);
SysError flush_file(Handle handle);

// Byte-range locks, per handle. A range locked through another handle
// answers kLockViolation. A handle opened for reading takes a shared lock.
SysError lock_range(Handle handle, std::uint64_t offset, std::uint64_t length);
SysError unlock_range(Handle handle, std::uint64_t offset, std::uint64_t length);

// A handle kept open between uses gives up its share mode while idle, so
// that others may open the file, and claims it again before the next use; a
// claim that another handle's share mode refuses answers kSharingViolation.
SysError release_share(Handle handle);
SysError claim_share(Handle handle);

// Which file a handle has open, and in which process: a child process
// shares its parent's handles and their locks, so a kept handle is used
// again only by the process that opened it, and only while its path still
// names the same file.
struct HandleUse {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t process = 0;
};
SysError handle_use(Handle handle, HandleUse* use);
bool same_use(const HandleUse& use, const char* path);

SysError delete_file(const char* path);
// Renames or moves; an existing target is never replaced (kAlreadyExists).
SysError rename_file(const char* from, const char* to);
// Renames or moves over an existing regular file in one step, so that the
// target is at all times the old file or the new one. A target that is
// anything else (a symbolic link, a folder, a device) is refused with
// kAccessDenied: the link is not followed and its target never written.
SysError replace_file(const char* from, const char* to);

struct PathInfo {
  bool is_directory = false;
  bool read_only = false;    // this user may not write it
  bool on_read_only_mount = false;
  std::int64_t created = 0;  // seconds since 1970 (birth time, else last write)
  std::int64_t written = 0;  // seconds since 1970
};
SysError path_info(const char* path, PathInfo* info);

}  // namespace brenvox::os
