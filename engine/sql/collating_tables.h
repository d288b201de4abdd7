// Collating sequences: the 512-byte table a CREATE COLLATING SEQUENCE
// definition gives (bytes 0-255 the sort weight of each character code,
// bytes 256-511 a distinct rank of each), built from its elements, and the
// reader of the definition at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/values/value_errors.h"

namespace brenvox {

constexpr std::size_t kCollatingTableBytes = 512;

namespace collating_err {
constexpr ErrorCode kCharacterRepeated = -12336;  // "Character repeated in collating sequence"
constexpr ErrorCode kIllegalType = -12337;        // "Illegal datatype used in the definition of a collating sequence"
constexpr ErrorCode kZeroCharacter = -12370;      // "Collating character of zero is not allowed"
constexpr ErrorCode kNullValue = -12385;          // "Value is $NULL"
}  // namespace collating_err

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
