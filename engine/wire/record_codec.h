// Run-length encoding of one fixed-length row: a stretch of one repeated
// byte becomes a two-byte run item {count, byte}; everything else travels as
// literal items {0, count, bytes}. The dataserver encodes the rows of a
// compressed row block and the INSERT statement encodes the row it sends.
// Stateless; both directions work on caller buffers and check every bound.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox::wire {

// Results: kOk; kRowSizeExceeded when encoding finds the destination too
// small or decoding would produce more than the expected record length;
// kRecordInconsistent when decoding finds an item running past the end of
// the encoded bytes.

// A destination of this many bytes always holds the encoding of a record.
constexpr std::uint32_t record_encode_bound(std::uint16_t source_length) {
  return source_length + source_length / 16u + 40u;
}

// Encodes source into destination. On entry *length is the destination's
// capacity; on success it becomes the encoded length. On failure (-12660)
// *length is unchanged.
ErrorCode record_encode(const std::uint8_t* source, std::uint16_t source_length,
                              std::uint8_t* destination, std::uint16_t* length);

// Decodes source into destination. On entry *length is the capacity (the
// record length expected); on return it holds the bytes produced. Decoding
// stops without error once the capacity is reached.
ErrorCode record_decode(const std::uint8_t* source, std::uint16_t source_length,
                              std::uint8_t* destination, std::uint16_t* length);

}  // namespace brenvox::wire
