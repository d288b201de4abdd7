// The four post-fix rewrites and the choice among them.
#include "engine/api/xcl/post_fix.h"

#include <algorithm>

#include "engine/interp/packed_decimal.h"
#include "engine/session/session.h"

namespace brenvox {

namespace {
constexpr std::uint32_t kTimestampBytes = 8;
constexpr std::uint32_t kCountPrefix = 2;
constexpr unsigned kKeepTrailingZeros = 2;  // bit of print-control parameter 3
}  // namespace

void swap_timestamp_halves(std::uint8_t* value) {
  std::swap_ranges(value, value + kTimestampBytes / 2, value + kTimestampBytes / 2);
}

// A value shorter than 8 bytes has no two halves to exchange and stays as it is.
ErrorCode xcl_swap_words(std::uint32_t length, unsigned, std::uint8_t* buffer) {
  if (length >= kTimestampBytes) swap_timestamp_halves(buffer);
  return 0;
}

// Works backwards and stops at the first byte that is not zero: "ab" and two zero bytes become
// "ab" and two blanks, while a zero between characters stays. A value of only zeros becomes all
// blanks.
ErrorCode xcl_pad_blanks(std::uint32_t length, unsigned, std::uint8_t* buffer) {
  for (std::uint32_t i = length; i > 0 && buffer[i - 1] == 0; --i) buffer[i - 1] = ' ';
  return 0;
}

ErrorCode xcl_set_decimal_sign(std::uint32_t length, unsigned, std::uint8_t* buffer) {
  if (length > 0) to_trailing_sign(buffer, length);
  return 0;
}

// The length includes the 2-byte count, which must be skipped and keeps its value; with no bytes
// after it there is nothing to pad.
ErrorCode xcl_pad_blanks_varying(std::uint32_t length, unsigned scale, std::uint8_t* buffer) {
  if (length <= kCountPrefix) return 0;
  return xcl_pad_blanks(length - kCountPrefix, scale, buffer + kCountPrefix);
}

// Null means that fetched values of this type need no rewrite in this session.
PostFixRoutine xcl_post_fix_for_type(const SessionRecord* s, TypeWord type) {
  const bool pad = !(cp_zero_trim(s) & kKeepTrailingZeros);
  switch (dal_type_of_word(type)) {
    case DAL_TIMESTAMP: return cp_swap_timestamp(s) ? xcl_swap_words : nullptr;
    case DAL_CHAR: return pad ? xcl_pad_blanks : nullptr;
    case DAL_VARCHAR: return pad ? xcl_pad_blanks_varying : nullptr;
    case DAL_DECIMAL:
    case DAL_MONEY: return cp_packed_decimal(s) ? xcl_set_decimal_sign : nullptr;
    default: return nullptr;
  }
}

}  // namespace brenvox
