/*
 * Translates errno values into system error numbers and those numbers into short texts, each by a
 * scan of a constant table. error_for_path() builds on error_from_errno() and looks at the file
 * system to tell a missing file from a missing folder.
 */
#include "platform/os/errors.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "platform/os/paths.h"

namespace brenvox::os {

namespace {

// Several errno values may share one number, as EACCES, EPERM and EISDIR do, so the errno cannot
// be recovered from the result.
struct ErrnoRow {
  int err;
  SysError error;
};

// The one translation from errno into system error numbers.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, kFileNotFound},       {ENOTDIR, kPathNotFound},      {ELOOP, kPathNotFound},
    {ENAMETOOLONG, kFilenameTooLong}, {EMFILE, kTooManyOpenFiles}, {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},       {EPERM, kAccessDenied},        {EISDIR, kAccessDenied},
    {EBADF, kInvalidHandle},       {ENOMEM, kNotEnoughMemory},    {EXDEV, kNotSameDevice},
    {EROFS, kWriteProtect},        {ESPIPE, kSeek},               {ETXTBSY, kSharingViolation},
    {EBUSY, kSharingViolation},    {EEXIST, kFileExists},         {EINVAL, kInvalidParameter},
    {ENOSPC, kDiskFull},           {EDQUOT, kDiskFull},           {ENOTEMPTY, kDirNotEmpty},
    {EFBIG, kFileTooLarge},        {EOVERFLOW, kFileTooLarge},    {EIO, kIoDevice},
    {ENOSYS, kInvalidFunction},    {EOPNOTSUPP, kNotSupported},
};

struct TextRow {
  SysError error;
  const char* text;
};

// Every number in errors.h except kOk has a row, including some that no errno leads to, such as
// kNoMoreFiles, which DirStream::next() returns itself. A new number without a row here makes
// error_text() return null.
constexpr TextRow kTextTable[] = {
    {kInvalidFunction, "Incorrect function"},
    {kFileNotFound, "No such file or directory"},
    {kPathNotFound, "Path not found"},
    {kTooManyOpenFiles, "Too many open files"},
    {kAccessDenied, "Permission denied"},
    {kInvalidHandle, "Bad file descriptor"},
    {kNotEnoughMemory, "Not enough memory"},
    {kNotSameDevice, "Cannot move the file to a different disk drive"},
    {kNoMoreFiles, "No more files"},
    {kWriteProtect, "The media is write protected"},
    {kSeek, "Cannot reach the requested position"},
    {kGenFailure, "A device attached to the system is not functioning"},
    {kSharingViolation, "The file is being used by another process"},
    {kLockViolation, "Part of the file is locked by another process"},
    {kNotSupported, "The request is not supported"},
    {kFileExists, "The file exists"},
    {kInvalidParameter, "Invalid argument"},
    {kDiskFull, "There is not enough space on the disk"},
    {kInsufficientBuffer, "The data area passed is too small"},
    {kDirNotEmpty, "The directory is not empty"},
    {kAlreadyExists, "The file already exists"},
    {kFilenameTooLong, "File name too long"},
    {kFileTooLarge, "File too large"},
    {kIsDirectory, "Is a directory"},
    {kIoDevice, "Input/output error"},
};

}  // namespace

// Zero is tested first because it has no row and would otherwise end as kGenFailure.
SysError error_from_errno(int err) {
  if (err == 0) return kOk;
  for (const auto& row : kErrnoTable)
    if (row.err == err) return row.error;
  return kGenFailure;
}

SysError error_for_path(int err, const char* path) {
  SysError error = error_from_errno(err);
  // Just this one result is ambiguous; other errors pass through without touching the disk.
  if (error != kFileNotFound || path == nullptr) return error;
  std::string native = native_path(path);
  std::size_t cut = native.find_last_of('/');
  // A bare name has no folder part to check and stays kFileNotFound.
  if (cut == std::string::npos) return error;
  // For "/x" the cut is 0 and the substring would be empty, which stat() rejects, so the root is
  // named outright.
  std::string folder = cut == 0 ? std::string("/") : native.substr(0, cut);
  struct stat st;
  // For "/a/b.txt" this looks at "/a": when that is a directory the answer stays kFileNotFound
  // (2), otherwise it is kPathNotFound (3). Any failure of stat() counts as a missing folder. The
  // call may change errno, which does no harm to err, a copy.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  return error;
}

// The text is a string literal: it lives as long as the program and must not be freed. Callers
// have to expect null, which kOk gives too.
const char* error_text(SysError error) {
  for (const auto& row : kTextTable)
    if (row.error == error) return row.text;
  return nullptr;
}

}  // namespace brenvox::os
