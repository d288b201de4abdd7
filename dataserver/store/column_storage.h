// The forms DAL columns are kept in, whichever backend keeps them: which
// types a backend table can hold at all, and the digit limit of exact
// numbers. UNICODE is kept as the bytes of its 16-bit units, each high
// byte first, so that both stores compare and sort it unit by unit as DAL
// does, and hold any unit, paired or not. SQLite keeps a DECIMAL or MONEY
// of at most 18 digits as an INTEGER count of its last digit (12.50 in a
// DECIMAL(6,2) is 1250), a longer one as the sortable key of that count
// (long_decimal.h); PostgreSQL keeps both as NUMERIC. All are exact and
// sort as numbers do. The backends' own type names are theirs
// (store/sqlite/column_types.h, the PostgreSQL dialect); the table
// creator, the fixture loader and the query translator ask here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/wire/type_word.h"

namespace dataserver {

// Largest DECIMAL or MONEY precision kept as a count in a 64-bit integer.
constexpr unsigned kScaledDecimalDigits = 18;

// Whether a backend column can keep values of the type: false for
// cursors, generic types and unsized decimals.
bool is_stored_type(brenvox::TypeWord type);

// A DECIMAL or MONEY of more digits than kScaledDecimalDigits.
bool is_long_decimal(brenvox::TypeWord type);

// The type as a column declaration writes it ("UNICODE(10)",
// "DECIMAL(20,2)"), for a refusal that names it.
std::string declared_type_text(brenvox::TypeWord type);

// True for DECIMAL and MONEY, the exact decimals.
bool is_exact_decimal(brenvox::TypeWord type);

// A value as DAL compares, sorts and indexes it: a VARCHAR keeps its
// trailing blanks in the store, and DAL's comparison leaves them out
// ('ab  ' equals 'ab'); CHAR is stored without them already.
bool compared_without_trailing_blanks(brenvox::TypeWord type);
std::string compared_value(const std::string& sql, brenvox::TypeWord type);

// 10^scale for scale 0..18.
std::int64_t power_of_ten(unsigned scale);

}  // namespace dataserver
