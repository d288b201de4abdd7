// The system's error and warning codes by name: err::kName for every entry
// of error_code_list.h, the one place where a code gets its number. Every
// layer, the dataserver, the tools and the tests name codes through here.
#pragma once

#include <cstdint>

namespace brenvox {

// Negative codes are errors, positive ones warnings, 0 is success.
using ErrorCode = std::int16_t;

namespace err {
#define BRENVOX_MESSAGE(name, code, text) inline constexpr ErrorCode name = code;
#define BRENVOX_CODE(name, code) inline constexpr ErrorCode name = code;
#include "engine/base/error_code_list.h"
#undef BRENVOX_CODE
#undef BRENVOX_MESSAGE
}  // namespace err

}  // namespace brenvox
