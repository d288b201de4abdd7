// Error codes that the interpreter raises while a program runs; the message
// texts live in the message table.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox {

namespace err {
constexpr ErrorCode kIncorrectParameterCount = -10018;  // "Incorrect number of parameters"
constexpr ErrorCode kIncorrectResultCount = -10019;     // "Incorrect number of results"
constexpr ErrorCode kCursorInactive = -10020;           // "Cursor '%s' is inactive"
constexpr ErrorCode kValueIsNull = -12385;              // "Value is $NULL"
constexpr ErrorCode kUndefinedOutputType = -12393;      // "Undefined type in specification  of output conversion"
constexpr ErrorCode kServerInOutputConversion = -12394;  // "Cannot access dataserver during output conversion"
constexpr ErrorCode kNoOutputConversion = -12395;       // "No output conversion function"
constexpr ErrorCode kControlParameterRange = -12419;    // "Control parameter out of range"
constexpr ErrorCode kIllegalCompatibility = -12420;     // "Illegal compatibility mode"
constexpr ErrorCode kConversionParameterType = -12421;  // "Mismatch in input parameter type of user defined output conversion"
constexpr ErrorCode kCursorNotOutput = -12479;          // "Cannot output a cursor value"
}  // namespace err

}  // namespace brenvox
