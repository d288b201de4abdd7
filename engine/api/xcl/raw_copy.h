// The conversion of a binding without a wanted type: the column's bytes as
// they are, into a target of exactly their size.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

// -12135 (length set to 0) when the target's size is not the source's.
ErrorCode raw_copy(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                   std::uint32_t source_length, unsigned source_scale, const std::uint8_t* source);

}  // namespace brenvox
