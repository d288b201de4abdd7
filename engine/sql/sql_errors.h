// Error codes that the SQL compilers raise (search conditions, query
// blocks, SELECT). Texts live in the engine's message table.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox::sql::sql_code {

// Query blocks.
constexpr ErrorCode kTooManyTables = -129;          // "Too many tables in FROM list"
constexpr ErrorCode kAliasRepeated = -10205;        // "Table alias '%s' already exists"
constexpr ErrorCode kUnknownAlias = -10209;         // "Unknown table alias '%s'"
constexpr ErrorCode kUnknownColumn = -206;          // "Unknown column %s"
constexpr ErrorCode kNoColumnsSelected = -12242;    // "No columns selected"
constexpr ErrorCode kNoColumnInRow = -12243;        // "No column variable in row expression"
constexpr ErrorCode kBooleanRequired = -12249;      // "Boolean search condition required"
constexpr ErrorCode kCompositeAlias = -12245;       // "Composite column expressions cannot have an alias"
constexpr ErrorCode kNotImplemented = -10114;       // "Function not implemented"
constexpr ErrorCode kTooManyColumns = -12360;       // "Maximum number of columns exceeded"
constexpr ErrorCode kOrderNumberRange = -125;       // ORDER BY column number out of range
constexpr ErrorCode kOrderRepeated = -12239;        // "Column '%s' has been repeated in order by list"

// Search conditions.
constexpr ErrorCode kIllegalSearchType = -12256;    // "Illegal data type (or NULL) in search condition"
constexpr ErrorCode kConvertComposite = -12260;     // "Cannot convert composite columns"
constexpr ErrorCode kComponentMismatch = -12246;    // "Mismatch in number of expression components"
constexpr ErrorCode kCompositeOperation = -12258;   // "Illegal operation on column based on domain '%s'"
constexpr ErrorCode kNotOrderable = -12257;         // "Illegal comparison on non-orderable domain"
constexpr ErrorCode kDomainMismatch = -12259;       // "Mismatch of underlying column domains in binary operation"
constexpr ErrorCode kOperationType = -401;          // "Operation cannot be performed on given datatype"
constexpr ErrorCode kBinaryTypes = -12470;          // "Illegal combination of types in binary operation"
constexpr ErrorCode kValueListType = -12266;        // "Illegal data type placed in value list"
constexpr ErrorCode kNullInList = -12251;           // "NULL values are not allowed in an inlist"
constexpr ErrorCode kLikeType = -131;               // "Like comparison can only be done on date and string types"
constexpr ErrorCode kLikeNull = -12250;             // "Like comparison against an unknown (NULL) value"
constexpr ErrorCode kNotGrouped = -119;             // "Invalid column in SELECT list. Column must occur in GROUP BY list, ..."
constexpr ErrorCode kAggregateType = -12255;        // "Aggregate function cannot be applied to the given type"
constexpr ErrorCode kUnrecognisableRuleVariable = -12338;  // "Unrecognisable rule variable (domain name required)"

// SELECT ... FOR UPDATE.
constexpr ErrorCode kOneTableForUpdate = -12254;    // "Only one table allowed in select for update"
constexpr ErrorCode kIllegalForUpdate = -12240;     // "Illegal select for update"
constexpr ErrorCode kPrimaryKeyForUpdate = -12247;  // "Table must have a primary key to do a selected for update"

// The statement.
constexpr ErrorCode kNoConnection = -12152;         // "No open connection available"

}  // namespace brenvox::sql::sql_code
