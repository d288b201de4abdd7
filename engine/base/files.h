// The engine's file layer. Every operation answers a 16-bit system error
// number (0 for success) that callers put into the high half of an
// ErrorWord; nothing is raised. Paths may use "\" or "/".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/errors.h"
#include "platform/os/files.h"

namespace brenvox {

using SysError = os::SysError;
using OsFile = os::Handle;
constexpr OsFile kNoFile = os::kNoHandle;

// Opening lets other handles read but never write; a second writer, or a
// reader next to a writer, gets 32 (sharing violation).
SysError os_file_open_read(OsFile* handle, const char* path);
SysError os_file_open(OsFile* handle, const char* path);  // 19 when write access is denied
// As os_file_open, but a symbolic link as the file itself is refused with 5:
// for files that a link planted beside them must not redirect.
SysError os_file_open_no_link(OsFile* handle, const char* path);
// Creates a new empty file and closes it; an existing file answers 183.
SysError os_file_create(const char* path);
// The same for the engine's own files (stores, logs, temporary files),
// which only their owner may read.
SysError os_file_create_private(const char* path);
SysError os_file_close(OsFile handle);

// Reads at most `most` bytes; fewer than `fewest` gives 0 and error 25.
std::uint32_t os_file_read(OsFile handle, void* buffer, std::uint32_t most, std::uint32_t fewest,
                           SysError* error);
SysError os_file_write(OsFile handle, const void* data, std::uint32_t count);  // short: 25
SysError os_file_seek(OsFile handle, std::uint32_t position);  // landing elsewhere: 25
SysError os_file_seek_end(OsFile handle);
// The size, or 0 with the error; a file too large for 32 bits answers 223.
std::uint32_t os_file_size(OsFile handle, SysError* error);
// Sets the end of the file at size; the position stays where it was when it
// is still inside the file, else it is left at the new end.
SysError os_file_truncate(OsFile handle, std::uint32_t size);
// Grows the file with zero bytes to size, keeping the position.
SysError os_file_extend(OsFile handle, std::uint32_t size);
// Mode 0 locks, mode 1 unlocks the first two bytes; other modes do nothing.
SysError os_file_lock(OsFile handle, int mode);

SysError os_file_delete(const char* path);
SysError os_file_rename(const char* from, const char* to);  // never replaces: 183
// Replaces an existing regular file at once; any other target is refused.
SysError os_file_replace(const char* from, const char* to);
SysError os_make_dir(const char* path);                     // 183 when it exists
// The same for the engine's own folders, which only their owner may enter.
SysError os_make_private_dir(const char* path);
SysError os_remove_dir(const char* path);                   // only an empty folder

// The current folder and the Windows directory (the engine's per-machine
// directory), without a trailing separator; 122 when the buffer is too small.
SysError os_current_dir(char* buffer, std::size_t size);
SysError os_windows_dir(char* buffer, std::size_t size);

// 1 when the path exists, 0 when it does not (see os_missing_error); any
// other failure counts as existing.
int os_file_attributes(const char* path);
// Whether a failure to find a path says it does not exist (errors 2, 3, 20
// and 123).
bool os_missing_error(SysError error);
// True when the path names an existing folder.
bool os_path_is_folder(const char* path);
// 0 for a folder or a file that opens for reading and writing, else the error.
SysError os_file_check_writable(const char* path);
// 1 when the path can only be read. A path ending in a separator is a folder,
// which is tried by creating a probe file "t%06x.tmp" in it.
int os_path_read_only(const char* path);
// The last-write time as a calendar time value (seconds since 1970).
std::int64_t os_file_timestamp(const char* path, SysError* error);

// 1 and the text for |number| (cut to size - 1 characters), 0 when none.
int system_error_text(int number, char* buffer, std::size_t size);

}  // namespace brenvox
