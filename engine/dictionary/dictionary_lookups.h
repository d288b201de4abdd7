// Name lookups that the SQL compilers make against an open database.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/dictionary/database_descriptors.h"

namespace brenvox::dictionary {

// 0 and the object's key, or kUnknownObject.
ErrorCode lookup_object(const DatabaseUserEntry& user, const char* owner, const char* name, ObjectKey* key);

// 0 and the column's number in the table whose id the key gives; otherwise
// the error word (kContextTable, kUnknownTable) or (kContextColumn,
// kUnknownColumn).
code::ErrorWord lookup_table_column(const DatabaseUserEntry& user, ObjectKey table, const char* column_name,
                                    std::uint16_t* column_number);

// Compares a name with a pattern in which "?" is any one character and "*"
// any run; in exact mode both are ordinary characters. Letter case matters.
// -1, 0 or 1 as the pattern sorts before, matches or sorts after the name.
int wildcard_compare(std::size_t pattern_length, const char* pattern, std::size_t name_length, const char* name,
                     bool exact);

}  // namespace brenvox::dictionary
