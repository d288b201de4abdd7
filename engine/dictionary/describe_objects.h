// DESCRIBE results read from a cached dictionary: the columns of a table or
// view, and the user's privileges on the database's objects or on the
// columns of one table.
#pragma once

#include <string>

#include "engine/base/error_codes.h"
#include "engine/dictionary/database_descriptors.h"
#include "engine/dictionary/describe_rows.h"

namespace brenvox::dictionary {

// Fourteen columns, one row per column of the table or view; kUnknownObject
// for any other key.
ErrorCode dd_describe_columns(const DatabaseUserEntry& user, ObjectKey key, DescribeResult* out);

// With key 0, the database: seven columns, one row per object the user owns
// and per grant the user holds (no rows for an administrator). With a
// table's key: four columns, one row per column of the table. 0, or the
// error word (kUnknownObject, or an object-level violation) with the name
// its message takes in *name.
code::ErrorWord describe_privileges(const DatabaseUserEntry& user, ObjectKey key, DescribeResult* out,
                                    std::string* name);

}  // namespace brenvox::dictionary
