// Engine error codes that the date and time routines answer. The codes that
// only dates and times produce are defined here; the others are the value
// code's own.
#pragma once

#include "engine/runtime/values/value_errors.h"

namespace brenvox::datetime_error {

constexpr ErrorCode kSizeOverflow = err::kSizeOverflowInConversion;  // -413
constexpr ErrorCode kInvalidLiteral = -10002;     // "Invalid date/time literal"
constexpr ErrorCode kCalculation = -12128;        // "Date calculation error"
constexpr ErrorCode kIllegalType = err::kIllegalTypeInConversion;    // -12130
constexpr ErrorCode kIllegalConversion = err::kIllegalConversion;    // -12131
constexpr ErrorCode kBinarySize = err::kBinarySizeIncorrect;         // -12135
constexpr ErrorCode kOutOfRange = -12137;         // "Date/time value out of range in conversion"
constexpr ErrorCode kInvalidFloat = err::kInvalidFloatLiteral;       // -12138

}  // namespace brenvox::datetime_error
