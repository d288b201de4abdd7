// DECIMAL and MONEY exchanged with callers as packed decimal with a trailing
// sign nibble (control parameter 6 = 1); the engine keeps them with a
// leading sign digit and negatives in ten's complement.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

// Engine form -> trailing sign (12 positive, 13 negative), in place.
void to_trailing_sign(std::uint8_t* bytes, std::size_t n);
// Trailing sign -> engine form, in place; false when a digit is not 0..9 or
// the sign digit of the result is not 0 or 9.
bool from_trailing_sign(std::uint8_t* bytes, std::size_t n);

}  // namespace brenvox
