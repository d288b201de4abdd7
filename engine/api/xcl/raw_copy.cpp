// The raw copy of a binding without a wanted type.
#include "engine/api/xcl/raw_copy.h"

#include <cstring>

#include "engine/base/error_codes.h"

namespace brenvox {

ErrorCode raw_copy(std::uint32_t* length, unsigned, std::uint8_t* target, std::uint32_t source_length, unsigned,
                   const std::uint8_t* source) {
  if (*length != source_length) {
    *length = 0;
    return err::kBinarySizeIncorrect;
  }
  std::memcpy(target, source, source_length);
  return 0;
}

}  // namespace brenvox
