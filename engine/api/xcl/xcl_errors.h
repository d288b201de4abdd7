// Error codes that the cursor API's calls record beside those of the
// layers below; the message texts live in the message table.
#pragma once

#include "engine/cursors/cursor_errors.h"
#include "engine/interp/interp_errors.h"
#include "engine/values/value_errors.h"

namespace brenvox::xcl_err {

constexpr ErrorCode kInvalidSession = -12898;     // "Invalid session identifier"
constexpr ErrorCode kInvalidCursorId = -12480;    // "Invalid cursor id"
constexpr ErrorCode kColumnOutOfRange = cursor_err::kOrdinalOutOfRange;
constexpr ErrorCode kIndicatorWidth = -12150;     // "Cursor info buffer size out of range"
constexpr ErrorCode kTypeNotBindable = err::kItemNotInputType;  // -12216
constexpr ErrorCode kUnknownAction = -12207;      // "Unknown action or flag in API call."
constexpr ErrorCode kUserConversion = -12122;     // "Error originated in user conversion function."
constexpr ErrorCode kCannotOpenLog = -12160;      // "Cannot open file \"%s\" for execution"
constexpr ErrorCode kMotionNotSupported = cursor_err::kMotionNotSupported;
constexpr ErrorCode kRawSizeMismatch = err::kBinarySizeIncorrect;  // -12135
constexpr ErrorCode kTruncated = err::kValueTruncated;             // 12106, a warning

}  // namespace brenvox::xcl_err
