// The rewrites a binding applies to each fetched value, chosen when the
// column is bound from the target type and the session's print-control
// parameters: TIMESTAMP halves exchanged (parameter 4 = 0), CHAR and
// VARCHAR zero bytes at the end made blanks (parameter 3 without bit 2),
// DECIMAL and MONEY with a trailing sign nibble (parameter 6 = 1).
#pragma once

#include <cstdint>

#include "engine/cursors/api_cursors.h"
#include "engine/wire/type_word.h"

namespace brenvox {

struct SessionRecord;

ErrorCode xcl_swap_words(std::uint32_t length, unsigned scale, std::uint8_t* buffer);
ErrorCode xcl_pad_blanks(std::uint32_t length, unsigned scale, std::uint8_t* buffer);
ErrorCode xcl_set_decimal_sign(std::uint32_t length, unsigned scale, std::uint8_t* buffer);
ErrorCode xcl_pad_blanks_varying(std::uint32_t length, unsigned scale, std::uint8_t* buffer);

// The routine for a target of that type word in the session, or null.
PostFixRoutine xcl_post_fix_for_type(const SessionRecord* s, TypeWord type);

// The two 4-byte halves of an 8-byte TIMESTAMP exchanged, in place.
void swap_timestamp_halves(std::uint8_t* value);

}  // namespace brenvox
