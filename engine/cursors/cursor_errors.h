// Error codes that the cursor layer raises or answers with; the message
// texts live in the engine's message table.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox::cursor_err {

constexpr ErrorCode kOutOfMemory = err::kOutOfMemory;
constexpr ErrorCode kNotImplemented = err::kNotImplemented;
constexpr ErrorCode kInactive = -10020;           // "Cursor '%s' is inactive"
constexpr ErrorCode kNoFetchYet = -10021;         // "No fetch done yet (no current row)"
constexpr ErrorCode kFetchBeyondLast = -10022;    // "Fetch beyond last (no current row)"
constexpr ErrorCode kMotionNotSupported = -10023; // "Cursor does not support requested motion"
constexpr ErrorCode kMotionOutOfRange = -10202;   // "Cursor motion out of range of rowset"
constexpr ErrorCode kOrdinalOutOfRange = -12155;  // "Cursor column ordinal number out of range"
constexpr ErrorCode kPageMismatch = -12569;       // "Server error: cursor page returned does not match client cursor"
constexpr ErrorCode kNeedDescription = -12578;    // "Server error: the server must send a cursor description"
constexpr ErrorCode kRowCorrupted = -12660;       // "Maximum row size exceeded during decompression, record may be corrupted"
// Conditions, not errors: FETCH and the loop test passing the rows' ends.
constexpr ErrorCode kBeforeRowset = 99;           // "Current row invalid (before rowset)"
constexpr ErrorCode kEndOfRowset = 100;           // "Current row invalid (end of rowset)"

}  // namespace brenvox::cursor_err
