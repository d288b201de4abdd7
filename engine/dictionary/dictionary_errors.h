// Error codes of the open-database registry, the dictionary lookups and the
// privilege checks. Texts live in the engine's message table.
#pragma once

#include <cstdint>

#include "engine/wire/dictionary_privileges.h"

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

using wire::error_word;
using wire::ErrorWord;

}  // namespace brenvox::dictionary::code
