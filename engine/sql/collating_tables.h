// Collating sequences: the 512-byte table a CREATE COLLATING SEQUENCE
// definition gives (bytes 0-255 the sort weight of each character code,
// bytes 256-511 a distinct rank of each), built from its elements, and the
// reader of the definition at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"

namespace brenvox {

constexpr std::size_t kCollatingTableBytes = 512;

// Element i (from 1) gives its characters weight i, the characters not
// named follow in code order; ranks follow the order the characters are
// named in, then code order. Character 0 keeps weight and rank 0. 0, or
// -12336 with the repeated character in *repeated.
ErrorCode build_collating_table(const std::vector<std::string>& elements, std::uint8_t* table,
                                unsigned char* repeated);

// Reads "=" "(" element {"," element} ")" at the token pointer, an element
// being one value or "(" value {"," value} ")" joined into one string, and
// builds the table. False after raising.
bool parse_collating_table(std::uint8_t* table);

}  // namespace brenvox
