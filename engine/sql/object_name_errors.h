// Error codes of the object-name rules: the interpreter's name operands
// raise them, and so does this layer where a statement names an object.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox {

namespace err {
constexpr ErrorCode kDatabaseAliasUnknown = -923;     // "Database with alias '%s' does not exist"
constexpr ErrorCode kIllegalObjectNameValue = -12389;  // "Symbol '%s' is not a legal object name value"
constexpr ErrorCode kObjectNameTooLong = -12390;       // "Object name '%s' too long"
constexpr ErrorCode kObjectNameEmpty = -12391;         // "Invalid zero length object name '%s'"
}  // namespace err

}  // namespace brenvox
