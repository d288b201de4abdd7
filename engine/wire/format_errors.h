// Error codes that the readers and writers of row and statement formats
// (record codec, packed statements, result descriptions, row blocks) answer
// with. Texts live in the engine's message table; callers raise them.
#pragma once

#include <cstdint>

namespace brenvox::wire {

using FormatCode = std::int16_t;

namespace format_code {
constexpr FormatCode kOk = 0;
// "Record is inconsistent": bytes that do not form what they claim to be.
constexpr FormatCode kRecordInconsistent = -11005;
// "Maximum row size exceeded during decompression, record may be corrupted".
constexpr FormatCode kRowSizeExceeded = -12660;
// "Server error: cursor page returned does not match client cursor".
constexpr FormatCode kPageMismatch = -12569;
}  // namespace format_code

}  // namespace brenvox::wire
