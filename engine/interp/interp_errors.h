// Error codes that the interpreter raises while a program runs and while a
// program is submitted; the message texts live in the message table.
#pragma once

#include "engine/compiler/compile_errors.h"  // the type-size codes are the compiler's
#include "engine/values/value_errors.h"

namespace brenvox {

namespace err {
constexpr ErrorCode kIncorrectParameterCount = -10018;  // "Incorrect number of parameters"
constexpr ErrorCode kIncorrectResultCount = -10019;     // "Incorrect number of results"
constexpr ErrorCode kCursorInactive = -10020;         // "Cursor '%s' is inactive"
constexpr ErrorCode kUnknownBrand = -10200;
constexpr ErrorCode kNoConnection = -12152;           // "No open connection available"
constexpr ErrorCode kIllegalSystemValue = -12158;     // "Illegal value for system variable '%s'"
constexpr ErrorCode kItemNotInputType = -12216;       // "Item type cannot be input by the DAL API"
constexpr ErrorCode kSubmittedBinaryType = -12230;    // "Submitted binary value has an invalid type"
constexpr ErrorCode kValueIsNull = -12385;              // "Value is $NULL"
constexpr ErrorCode kIllegalNullOrEmpty = -12386;     // "Illegal NULL or empty string value"
constexpr ErrorCode kCharTypeExpected = -12387;       // "CHAR or VARCHAR type expected"
constexpr ErrorCode kUndefinedOutputType = -12393;    // "Undefined type in specification  of output conversion"
constexpr ErrorCode kServerInOutputConversion = -12394;  // "Cannot access dataserver during output conversion"
constexpr ErrorCode kNoOutputConversion = -12395;     // "No output conversion function"
constexpr ErrorCode kTypeNegativeScale = -12397;      // "Data type with a negative scale"
constexpr ErrorCode kTypeIllegalSize = -12398;        // "Data type illegal size"
constexpr ErrorCode kTypeNegativeSize = -12400;       // "Data type with a negative size"
constexpr ErrorCode kControlParameterRange = -12419;  // "Control parameter out of range"
constexpr ErrorCode kIllegalCompatibility = -12420;   // "Illegal compatibility mode"
constexpr ErrorCode kConversionParameterType = -12421;  // "Mismatch in input parameter type of user defined output conversion"
constexpr ErrorCode kCursorNotOutput = -12479;        // "Cannot output a cursor value"
constexpr ErrorCode kSymbolNotExecutable = -12488;    // "Symbol '%s' not executable"
}  // namespace err

}  // namespace brenvox
