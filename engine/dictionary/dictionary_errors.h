// The error words of the open-database registry, the dictionary lookups and
// the privilege checks, and the contexts a lookup's error word carries.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_privileges.h"

namespace brenvox::dictionary::code {


// The context a lookup error word carries in its high half.
constexpr ErrorCode kContextTable = -3;
constexpr ErrorCode kContextColumn = -5;

using wire::error_word;
using wire::ErrorWord;

}  // namespace brenvox::dictionary::code
