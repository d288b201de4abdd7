// The signature shared by every routine of the conversion matrix.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

// length: target capacity in, produced (or needed) length out. The source of
// a text routine is plain text of source_length bytes; a zero byte ends it.
using ConversionRoutine = ErrorCode (*)(std::uint32_t* length, unsigned target_scale,
                                        std::uint8_t* target, std::uint32_t source_length,
                                        unsigned source_scale, const std::uint8_t* source);

}  // namespace brenvox
