// How a DAL column type is kept in an SQLite table: the declared backend
// type of each storage code, and the scale rule of exact numbers. Integers
// and booleans are INTEGER, floats REAL, texts TEXT in UTF-8 (CHAR without
// its trailing blanks), dates and times ISO text, binaries BLOB; LONGCHAR
// is TEXT and LONGBIN BLOB. DECIMAL and
// MONEY are INTEGER counts of their last digit (12.50 in a DECIMAL(6,2) is
// 1250), which is exact, sorts as numbers do and sums without rounding;
// they are therefore limited to 18 digits. This is the one home of these
// rules: the table creator, the fixture loader and the query translator use
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/wire/type_word.h"

namespace dataserver {

// Largest DECIMAL or MONEY precision a scaled INTEGER holds exactly.
constexpr unsigned kMaxStoredDecimalDigits = 18;

// The backend type to declare for a column, or nullopt for a type this
// store cannot keep (cursors, generic, wide decimals).
std::optional<std::string> backend_column_type(brenvox::TypeWord type);

// True for DECIMAL and MONEY, which are kept as scaled integers.
bool is_scaled_decimal(brenvox::TypeWord type);

// 10^scale for the scales a stored decimal can have (0..18).
std::int64_t power_of_ten(unsigned scale);

}  // namespace dataserver
