// Reading and making long values (LONGBIN, LONGCHAR) in the value layer.
// The bytes of a local value are in a large object of the store above this
// layer; those of a remote value are on the dataserver. Both are reached
// through the runtime hooks, so this layer never calls upward directly.
#pragma once

#include <cstdint>

#include "engine/envstore/store_errors.h"
#include "engine/values/value.h"

namespace brenvox {

// Reads length bytes from offset of the long value the descriptor stands
// for: 0 or an error word (-10114 when no routine reaches such a value).
// Bytes past the value's end read as zeros.
ErrorWord blob_read_part(const std::uint8_t* descriptor, std::uint32_t offset, std::uint32_t length,
                         std::uint8_t* out);

// A new local LONGBIN (binary) or LONGCHAR value holding count bytes, or null
// with the error raised.
ValueRecord* long_value_from_bytes(bool binary, const std::uint8_t* bytes, std::uint32_t count);

// Converts between LONGBIN and LONGCHAR; consumes v. Without the running
// format's binary_as_hex, for a NULL value or the same type, only the type
// changes; with it the bytes become hexadecimal text (LONGBIN to LONGCHAR)
// or the text is decoded (LONGCHAR to LONGBIN) into a new long value. Null
// with the error raised on failure.
ValueRecord* long_value_convert(TypeWord target, ValueRecord* v);

// The length in bytes of a non-NULL long value.
std::uint32_t long_value_length(const ValueRecord* v);

}  // namespace brenvox
