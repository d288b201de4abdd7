// System error numbers as the Windows file services report them. Every
// failure of this layer is one of these numbers; errno never leaves it.
#pragma once

#include <cstdint>

namespace brenvox::os {

using SysError = std::uint16_t;

constexpr SysError kOk = 0;
constexpr SysError kInvalidFunction = 1;
constexpr SysError kFileNotFound = 2;
constexpr SysError kPathNotFound = 3;
constexpr SysError kTooManyOpenFiles = 4;
constexpr SysError kAccessDenied = 5;
constexpr SysError kInvalidHandle = 6;
constexpr SysError kNotEnoughMemory = 8;
constexpr SysError kNotSameDevice = 17;
constexpr SysError kNoMoreFiles = 18;
constexpr SysError kWriteProtect = 19;
constexpr SysError kSeek = 25;
constexpr SysError kGenFailure = 31;
constexpr SysError kSharingViolation = 32;
constexpr SysError kLockViolation = 33;
constexpr SysError kNotSupported = 50;
constexpr SysError kFileExists = 80;
constexpr SysError kInvalidParameter = 87;
constexpr SysError kDiskFull = 112;
constexpr SysError kInsufficientBuffer = 122;
constexpr SysError kDirNotEmpty = 145;
constexpr SysError kAlreadyExists = 183;
constexpr SysError kFilenameTooLong = 206;
constexpr SysError kFileTooLarge = 223;
constexpr SysError kIsDirectory = 336;  // an operation meant for a file met a directory
constexpr SysError kIoDevice = 1117;

// The system error for an errno value; unknown values give kGenFailure.
SysError error_from_errno(int err);

// As error_from_errno, but a missing file whose folder is missing as well is
// "path not found", as the Windows services tell the two apart.
SysError error_for_path(int err, const char* path);

// A short text for a system error number, or null when there is none.
const char* error_text(SysError error);

}  // namespace brenvox::os
