// Error codes of the open-database registry, the dictionary lookups and the
// privilege checks. Texts live in the engine's message table.
#pragma once

#include <cstdint>

#include "engine/wire/dictionary_errors.h"

namespace brenvox::dictionary::code {

using Code = std::int16_t;
using namespace wire::dict_code;

constexpr Code kUnknownObject = -12034;
constexpr Code kTooManyOpenDatabases = -12036;
constexpr Code kUnknownDatabase = -12040;
constexpr Code kDatabaseNotOpen = -12851;
constexpr Code kUnknownTable = -12237;
constexpr Code kColumnNotFound = -12238;
constexpr Code kUnknownColumn = -206;
// The context a lookup error word carries in its high half.
constexpr Code kContextTable = -3;
constexpr Code kContextColumn = -5;

// Privilege violations (low half) and the missing privilege (high half).
constexpr Code kObjectPrivilegeViolation = -551;
constexpr Code kColumnPrivilegeViolation = -12099;
constexpr Code kSelectRequired = -12079;
constexpr Code kInsertRequired = -12080;
constexpr Code kUpdateRequired = -12077;
constexpr Code kDeleteRequired = -12078;
constexpr Code kReferenceRequired = -12076;
constexpr Code kGrantRequired = -12075;

// A code in the low half and a context or second code in the high half.
using ErrorWord = std::uint32_t;
constexpr ErrorWord error_word(Code high, Code low) {
  return static_cast<ErrorWord>(static_cast<std::uint16_t>(high)) << 16 | static_cast<std::uint16_t>(low);
}
constexpr Code word_low(ErrorWord w) { return static_cast<Code>(w & 0xFFFF); }
constexpr Code word_high(ErrorWord w) { return static_cast<Code>(w >> 16); }

}  // namespace brenvox::dictionary::code
