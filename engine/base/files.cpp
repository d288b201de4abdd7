/*
 * Wraps the platform's file calls for the engine, turning their results into the error numbers
 * that callers test for. The opening and creating functions share two helpers, while the read,
 * write and seek wrappers also treat a short or misplaced result as a failure. Truncating and
 * extending are built from seeks and therefore have to look after the handle's position
 * themselves. The path queries work from os::path_info and touch the file system further only
 * where its answer is not enough.
 */
#include "engine/base/files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/base/names.h"
#include "engine/base/paths.h"
#include "platform/clock/clock.h"
#include "platform/os/dirs.h"
#include "platform/os/paths.h"

namespace brenvox {

namespace {

// Callers test for 183 only: "file exists" and "already exists" are one.
SysError exists_as_183(SysError error) {
  return error == os::kFileExists ? os::kAlreadyExists : error;
}

// Denied access becomes "write protect" only when writing was asked for; a refused read keeps its
// own number. os_file_open_no_link bypasses this helper, so there a refusal stays "access denied".
SysError open_as(OsFile* handle, const char* path, os::Access access) {
  SysError error = os::open_file(path, access, os::Disposition::open_existing,
                                 os::kSharedFileMode, handle);
  if (access == os::Access::read_write && error == os::kAccessDenied) return os::kWriteProtect;
  return exists_as_183(error);
}

SysError create_new(const char* path, unsigned mode) {
  OsFile handle;
  SysError error = os::open_file(path, os::Access::read_write, os::Disposition::create_new, mode,
                                 &handle);
  if (error != os::kOk) return exists_as_183(error);
  // The handle is not passed on: callers create the file first and open it in a second call.
  return os::close_file(handle);
}

SysError position_of(OsFile handle, std::int64_t* position) {
  return os::seek_file(handle, 0, os::Whence::current, position);
}

SysError copy_out(const std::string& text, char* buffer, std::size_t size) {
  // The comparison is >= because the terminator needs room too: a three-character path needs a
  // buffer of at least 4.
  if (size == 0 || text.size() >= size) return os::kInsufficientBuffer;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return os::kOk;
}

}  // namespace

SysError os_file_open_read(OsFile* handle, const char* path) {
  return open_as(handle, path, os::Access::read);
}

SysError os_file_open(OsFile* handle, const char* path) {
  return open_as(handle, path, os::Access::read_write);
}

SysError os_file_open_no_link(OsFile* handle, const char* path) {
  return exists_as_183(os::open_file(path, os::Access::read_write, os::Disposition::open_existing,
                                     os::kSharedFileMode, handle, os::Links::refuse));
}

SysError os_file_create(const char* path) { return create_new(path, os::kSharedFileMode); }

SysError os_file_create_private(const char* path) { return create_new(path, os::kPrivateFileMode); }

SysError os_file_close(OsFile handle) { return os::close_file(handle); }

std::uint32_t os_file_read(OsFile handle, void* buffer, std::uint32_t most, std::uint32_t fewest,
                           SysError* error) {
  std::size_t done = 0;
  *error = os::read_file(handle, buffer, most, &done);
  if (*error != os::kOk) return 0;
  // Reaching the end of the file is no error by itself: with fewest 0 a short read returns its
  // count. When the minimum is missed the result is 0, although buffer may already hold some
  // bytes.
  if (done < fewest || done > most) {
    *error = os::kSeek;
    return 0;
  }
  return static_cast<std::uint32_t>(done);
}

SysError os_file_write(OsFile handle, const void* data, std::uint32_t count) {
  std::size_t done = 0;
  SysError error = os::write_file(handle, data, count, &done);
  if (error != os::kOk) return error;
  return done == count ? os::kOk : os::kSeek;
}

SysError os_file_seek(OsFile handle, std::uint32_t position) {
  std::int64_t reached = -1;
  SysError error = os::seek_file(handle, position, os::Whence::begin, &reached);
  if (error != os::kOk) return error;
  // Starting reached at -1 means a position that was never filled in cannot pass for a match.
  return reached == static_cast<std::int64_t>(position) ? os::kOk : os::kSeek;
}

SysError os_file_seek_end(OsFile handle) {
  return os::seek_file(handle, 0, os::Whence::end, nullptr);
}

std::uint32_t os_file_size(OsFile handle, SysError* error) {
  std::uint64_t size = 0;
  *error = os::file_size(handle, &size);
  if (*error != os::kOk) return 0;
  // Sizes and positions are 32-bit in this layer, so a larger file is reported as an error, not as
  // a size cut to its low bits.
  if (size > UINT32_MAX) {
    *error = os::kFileTooLarge;
    return 0;
  }
  return static_cast<std::uint32_t>(size);
}

SysError os_file_truncate(OsFile handle, std::uint32_t size) {
  std::int64_t remembered = 0;
  SysError error = position_of(handle, &remembered);
  if (error != os::kOk) return error;
  // The end is set at the current position, so the handle has to be moved to size first.
  error = os_file_seek(handle, size);
  if (error != os::kOk) return error;
  error = os::set_end_of_file(handle);
  // With size 50, a position of 20 is put back, while one of 100 would lie beyond the new end and
  // stays at 50. After a failed cut the old position is restored in either case.
  if (error != os::kOk || remembered < static_cast<std::int64_t>(size))
    os::seek_file(handle, remembered, os::Whence::begin, nullptr);
  return error;
}

SysError os_file_extend(OsFile handle, std::uint32_t size) {
  static const char zeros[512] = {};
  std::int64_t remembered = 0;
  SysError error = position_of(handle, &remembered);
  if (error != os::kOk) return error;
  std::int64_t end = 0;
  error = os::seek_file(handle, 0, os::Whence::end, &end);
  // A file that already has this size or more is left alone; extending never shortens it.
  if (error == os::kOk && end < static_cast<std::int64_t>(size)) {
    std::uint64_t missing = static_cast<std::uint64_t>(size - end);
    while (error == os::kOk && missing > 0) {
      // Growing from 1000 to 2100 bytes leaves 1100 missing, written as pieces of 512, 512 and 76.
      std::uint32_t piece = missing >= sizeof zeros ? sizeof zeros : static_cast<std::uint32_t>(missing);
      error = os_file_write(handle, zeros, piece);
      missing -= piece;
    }
    if (error == os::kOk) error = os::flush_file(handle);
  }
  // The position is restored even after a failed write, and the write's error then takes
  // precedence over one from this seek.
  SysError back = os::seek_file(handle, remembered, os::Whence::begin, nullptr);
  return error != os::kOk ? error : back;
}

SysError os_file_lock(OsFile handle, int mode) {
  if (mode == 0) return os::lock_range(handle, 0, 2);
  if (mode == 1) return os::unlock_range(handle, 0, 2);
  return os::kOk;
}

SysError os_file_delete(const char* path) { return os::delete_file(path); }

SysError os_file_rename(const char* from, const char* to) {
  return exists_as_183(os::rename_file(from, to));
}

SysError os_file_replace(const char* from, const char* to) { return os::replace_file(from, to); }

SysError os_make_dir(const char* path) { return exists_as_183(os::make_dir(path)); }

SysError os_make_private_dir(const char* path) {
  return exists_as_183(os::make_dir(path, os::kPrivateDirMode));
}

SysError os_remove_dir(const char* path) { return os::remove_dir(path); }

SysError os_current_dir(char* buffer, std::size_t size) {
  std::string dir;
  SysError error = os::current_dir(&dir);
  return error != os::kOk ? error : copy_out(dir, buffer, size);
}

SysError os_windows_dir(char* buffer, std::size_t size) {
  std::string dir;
  SysError error = os::system_dir(&dir);
  return error != os::kOk ? error : copy_out(dir, buffer, size);
}

bool os_missing_error(SysError error) {
  switch (error) {
    case os::kFileNotFound:
    case os::kPathNotFound:
    case 20:   // bad unit
    case 123:  // bad name syntax
      return true;
    default:
      return false;
  }
}

int os_file_attributes(const char* path) {
  os::PathInfo info;
  // Success is not a "missing" error either, so it gives 1 along with failures such as denied
  // access.
  return os_missing_error(os::path_info(path, &info)) ? 0 : 1;
}

bool os_path_is_folder(const char* path) {
  os::PathInfo info;
  return os::path_info(path, &info) == os::kOk && info.is_directory;
}

SysError os_file_check_writable(const char* path) {
  os::PathInfo info;
  SysError error = os::path_info(path, &info);
  if (error != os::kOk) return error;
  // A folder passes without any attempt to write in it; os_path_read_only is the function that
  // probes folders.
  if (info.is_directory) return os::kOk;
  OsFile handle;
  error = os_file_open(&handle, path);
  if (error == os::kOk) os::close_file(handle);
  return error;
}

// Goes from cheap checks to the costly one: the error of the path query, then the read-only marks,
// and a probe file only for a path that ends in a separator. Just "access denied" and "write
// protect" count as read-only; other failures, including a missing path, give 0.
int os_path_read_only(const char* path) {
  os::PathInfo info;
  SysError error = os::path_info(path, &info);
  if (error != os::kOk) return error == os::kAccessDenied || error == os::kWriteProtect ? 1 : 0;
  if (info.read_only || info.on_read_only_mount) return 1;
  std::size_t length = std::strlen(path);
  if (length == 0 || !os::is_separator(path[length - 1])) return 0;

  char probe[16];
  // The mask keeps the tick to six hex digits, so the name is always 11 characters and fits the
  // buffer with its terminator.
  std::snprintf(probe, sizeof probe, "t%06x.tmp", clock_tick() & 0xFFFFFFu);
  std::string probe_path = std::string(path) + probe;
  error = os_file_create(probe_path.c_str());
  if (error == os::kAccessDenied || error == os::kWriteProtect) return 1;
  // A file of the probe's name that was there before is not ours to delete.
  if (error == os::kOk) os_file_delete(probe_path.c_str());
  return 0;
}

std::int64_t os_file_timestamp(const char* path, SysError* error) {
  os::PathInfo info;
  *error = os::path_info(path, &info);
  if (*error != os::kOk) return 0;
  // Broken down in local time and built again, as the C runtime reads it.
  std::time_t written = static_cast<std::time_t>(info.written);
  struct tm local;
  // A time that cannot be broken down or rebuilt gives 0 while *error still says success.
  if (::localtime_r(&written, &local) == nullptr) return 0;
  std::time_t back = std::mktime(&local);
  return back == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(back);
}

int system_error_text(int number, char* buffer, std::size_t size) {
  int magnitude = number < 0 ? -number : number;
  // Negative numbers are looked up by magnitude, so -5 and 5 give the same text. The range test
  // must precede the cast, which would turn 65541 into 5. When 0 is returned, buffer is untouched.
  if (magnitude > UINT16_MAX) return 0;
  const char* text = os::error_text(static_cast<SysError>(magnitude));
  if (text == nullptr) return 0;
  str_copy_bounded(size, buffer, text);
  return 1;
}

}  // namespace brenvox
