// Body layouts of the database and data-definition requests that travel as
// fixed records (offsets from the start of the request, transport area
// included; the body starts at kRequestBodyOffset). The packed ones (CREATE
// TABLE, RULE, VIEW, GRANT, REVOKE) have their parts in packed_layout.h and
// the user and group requests theirs in user_requests.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox::wire::definition {

// OPEN DATABASE and the dictionary's open-again request: the room the
// dictionary buffer needs, past the database name. CLOSE DATABASE: the
// database's number.
constexpr std::size_t kOpenRoomAt = 80;
constexpr std::size_t kCloseDatabaseAt = 48;

// Every CREATE: database, object name, creator, the session user, then the
// kind's own fields from kCreationBodyAt.
constexpr std::size_t kDatabaseAt = 48, kNameAt = 52, kCreatorAt = 84, kUserIdAt = 116, kCreationBodyAt = 120;
constexpr std::size_t kNameBytes = 32;

// Requests on one object: database, the object's key.
constexpr std::size_t kObjectKeyAt = 52;
// An object key is one 32-bit word; lists of keys are packed.
constexpr std::size_t kKeyBytes = 4;

// COMMENT ON: database, object key, text length, column (0 for the object
// itself), the text.
constexpr std::size_t kCommentLengthAt = 56, kCommentColumnAt = 60, kCommentTextAt = 62;

// CREATE DOMAIN: flags, component count, collating sequence, components;
// a component is its kind, then a type word (kComponentOfType) or the key
// of a domain or composite column.
constexpr std::size_t kDomainSimpleAt = 120, kDomainPrimaryAt = 121, kDomainOrderableAt = 122;
constexpr std::size_t kDomainNullsAt = 123, kDomainArithmeticAt = 124, kDomainCountAt = 126;
constexpr std::size_t kDomainCollationAt = 128, kDomainComponentsAt = 132, kDomainComponentBytes = 8;
constexpr std::size_t kComponentKind = 0, kComponentTypeOrKey = 4;

// DROP of any object kind: database, key count, keys.
constexpr std::size_t kDropCountAt = 52, kDropKeysAt = 56;

// ALTER TABLE: database, table key, action, then the action's fields (a
// column record to add; the column's number to drop or rename).
constexpr std::size_t kAlterTableAt = 52, kAlterActionAt = 56, kAlterColumnAt = 60;
constexpr std::uint16_t kAlterAdd = 0, kAlterDrop = 1, kAlterRename = 2;

// CREATE KEY: table, column, key type, referential actions, and for a
// foreign key the referenced tables' keys.
constexpr std::size_t kKeyTableAt = 120, kKeyColumnAt = 124, kKeyTypeAt = 128, kKeyDeleteAt = 130;
constexpr std::size_t kKeyUpdateAt = 131, kKeyReferenceCountAt = 132, kKeyReferencesAt = 136;
constexpr std::uint8_t kKeyForeign = 2;

// CREATE DEFAULT: the value's type, whether it is for a column, its kind
// (dictionary_layout.h's kDefault* kinds), the owner's key, the column, the
// text pointer, then by kind a counter's key or the value (null indicator
// at kDefaultKindFields, data at kDefaultValueAt).
constexpr std::size_t kDefaultTypeAt = 120, kDefaultForColumnAt = 124, kDefaultKindAt = 126,
                      kDefaultOwnerAt = 128, kDefaultColumnAt = 132, kDefaultTextPointerAt = 136,
                      kDefaultKindFields = 140, kDefaultValueAt = 144;
constexpr std::uint16_t kDefaultForObject = 0, kDefaultForColumn = 1;

// CREATE INDEX: form, suppression flags, the domain's key, or for a table
// index (kIndexOnTable) the table's key and its columns.
constexpr std::size_t kIndexFormAt = 120, kIndexSuppressZeroAt = 121, kIndexSuppressNullAt = 122;
constexpr std::size_t kIndexDomainAt = 124, kIndexTableAt = 128, kIndexCountAt = 132, kIndexColumnsAt = 134;
constexpr std::uint8_t kIndexOnTable = 1;

// CREATE RULE and CREATE VIEW fields besides their packed parts.
constexpr std::size_t kRuleForTableAt = 120, kRuleOwnerAt = 124;
constexpr std::size_t kViewCheckAt = 120, kViewSlotsAt = 136;

// CREATE VARIABLE: type, tag, text pointer, the initial value (null
// indicator, data).
constexpr std::size_t kVariableTypeAt = 120, kVariableTagAt = 124, kVariableTextPointerAt = 128,
                      kVariableNullAt = 132, kVariableValueAt = 136;

// SET VARIABLE: database, the variable's key, the value's type, the value
// (null indicator, data).
constexpr std::size_t kSetDatabaseAt = 48, kSetKeyAt = 52, kSetTypeAt = 56, kSetNullAt = 60, kSetValueAt = 64;

}  // namespace brenvox::wire::definition
