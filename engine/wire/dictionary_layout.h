// The dictionary buffer that answers an open-database request: a reply
// header, a pool of object records that point at one another, two sorted
// arrays of record pointers and an optional privilege block. This file names
// every offset and size of that format; the writer, the open-time validator
// and the read-only views all take them from here.
//
// On the wire a pointer is a fixed 32-bit base plus the offset of its target
// from buffer offset 24. Once validated, a pointer field holds the target's
// offset from the buffer start (0 stays null) and the base field holds 24,
// so the buffer is its own address space and never needs relocating again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/table_descriptor.h"

namespace brenvox::wire {

using ObjectKey = std::uint32_t;

// Object kinds: bits 0-11 of an object key, one bit each.
enum ObjectKind : std::uint32_t {
  OK_TABLE = 1,
  OK_VIEW = 2,
  OK_DOMAIN = 4,
  OK_DEFAULT = 8,
  OK_RULE = 16,
  OK_KEY = 32,
  OK_INDEX = 64,
  OK_VARIABLE = 128,
};

constexpr std::uint32_t kObjectIdMax = 0xFFFFF;  // 20-bit id field

constexpr ObjectKey make_object_key(std::uint32_t kind, std::uint32_t id) {
  return (id << 12) | (kind & 0xFFF);
}
constexpr std::uint32_t key_kind(ObjectKey key) { return key & 0xFFF; }
constexpr std::uint32_t key_id(ObjectKey key) { return key >> 12; }
constexpr bool is_object_kind(std::uint32_t kind) {
  return kind != 0 && kind <= OK_VARIABLE && (kind & (kind - 1)) == 0;
}

// The address that buffer offset 24 has when a writer lays out the buffer.
// Any value works for a receiver; a fixed one keeps written buffers equal.
constexpr std::uint32_t kWriterBase = 0x00100000;
// Where pointers are offsets from the buffer start: offset 24 is "at" 24.
constexpr std::uint32_t kRelocatedBase = 24;

namespace dict {
// Buffer header (offsets from the buffer start).
constexpr std::size_t kReplyHeaderSize = 24;
constexpr std::size_t kDatabaseNumber = 24;
constexpr std::size_t kResult = 28;
// The name the user's new objects are created under: the user's creator
// name, which is the user's own name unless it was set otherwise.
constexpr std::size_t kUserName = 32;
constexpr std::size_t kUserNameSize = 32;
// The user's abort time in seconds (0: the client's default), in the one
// header word the dictionary itself does not use.
constexpr std::size_t kAbortTime = 64;
constexpr std::size_t kUserId = 68;
constexpr std::size_t kDatabasePrivileges = 72;
constexpr std::size_t kBase = 76;
constexpr std::size_t kPrivilegeLength = 80;
constexpr std::size_t kArea = 84;

// Dictionary area (offsets from the area start).
constexpr std::size_t kMoveCounter = 0;
constexpr std::size_t kLayoutPointer1 = 8;
constexpr std::size_t kLayoutPointer2 = 12;
constexpr std::size_t kUserCount = 16;
constexpr std::size_t kObjectCount = 18;
constexpr std::size_t kRemovalCounter = 20;
constexpr std::size_t kTableCount = 24;
constexpr std::size_t kViewCount = 26;
constexpr std::size_t kPoolUsed = 28;
constexpr std::size_t kPoolCapacity = 32;
constexpr std::size_t kLayoutPool = 36;
constexpr std::size_t kLayoutPoolUsed = 40;
constexpr std::size_t kLayoutPoolCapacity = 44;
constexpr std::size_t kNameCache = 48;
constexpr std::size_t kKeyCache = 52;
constexpr std::size_t kArrayByName = 56;
constexpr std::size_t kArrayByKey = 60;
constexpr std::size_t kArrayCapacity = 64;
constexpr std::size_t kAreaHeaderSize = 68;

// Record header; bodies follow at kRecordHeaderSize.
constexpr std::size_t kRecordKey = 0;
constexpr std::size_t kRecordOwner = 4;
constexpr std::size_t kRecordCreator = 8;
constexpr std::size_t kRecordName = 12;
constexpr std::size_t kRecordHeaderSize = 16;

// Table body.
constexpr std::size_t kTableRule = 0;
constexpr std::size_t kTableKeyCount = 4;
constexpr std::size_t kTableIndexCount = 6;
constexpr std::size_t kTableKeys = 8;
constexpr std::size_t kTableIndexes = 12;
constexpr std::size_t kTableSimpleCount = 16;
constexpr std::size_t kTableCompositeCount = 18;
constexpr std::size_t kTableColumns = 20;
constexpr std::size_t kTableColumnsByName = 24;
constexpr std::size_t kTableLocalLayout = 28;
constexpr std::size_t kTableBodySize = 32;

// Column record.
constexpr std::size_t kColumnName = 0;
constexpr std::size_t kColumnDefault = 4;
constexpr std::size_t kColumnComponent = 8;  // type component
constexpr std::size_t kColumnNumber = 20;
constexpr std::size_t kColumnComponentCount = 22;
constexpr std::size_t kColumnComponents = 24;
constexpr std::size_t kColumnSize = 24;  // plus 4 per component

// Type component {type word, domain pointer, kind, NULLs allowed}.
constexpr std::size_t kComponentType = 0;
constexpr std::size_t kComponentDomain = 4;
constexpr std::size_t kComponentKind = 8;
constexpr std::size_t kComponentNullsOk = 10;
constexpr std::size_t kComponentSize = 12;
constexpr std::uint16_t kComponentTyped = 1;
constexpr std::uint16_t kComponentDomainBased = 2;

// View body.
constexpr std::size_t kViewQuery = 0;
constexpr std::size_t kViewCheckOption = 4;
constexpr std::size_t kViewResultField = 6;
constexpr std::size_t kViewSimpleCount = 8;
constexpr std::size_t kViewCompositeCount = 10;
constexpr std::size_t kViewSources = 12;
constexpr std::size_t kViewColumns = 16;
constexpr std::size_t kViewLocalField = 20;
constexpr std::size_t kViewBodySize = 24;

// Domain body.
constexpr std::size_t kDomainSimple = 0;
constexpr std::size_t kDomainPrimary = 1;
constexpr std::size_t kDomainOrderable = 2;
constexpr std::size_t kDomainCalculable = 3;
constexpr std::size_t kDomainRule = 4;
constexpr std::size_t kDomainDefault = 8;
constexpr std::size_t kDomainCollation = 12;
constexpr std::size_t kDomainComponentCount = 16;
constexpr std::size_t kDomainComponents = 20;
constexpr std::size_t kDomainBodySize = 32;  // plus 12 per component after the first

// Default body.
constexpr std::size_t kDefaultLink = 0;
constexpr std::size_t kDefaultKind = 2;
constexpr std::size_t kDefaultTarget = 4;
constexpr std::size_t kDefaultValue = 8;
constexpr std::size_t kDefaultBodySize = 20;  // the smallest body; a value may be longer
constexpr std::uint16_t kDefaultUser = 1;
constexpr std::uint16_t kDefaultNow = 2;
constexpr std::uint16_t kDefaultCounter = 3;
constexpr std::uint16_t kDefaultValueKind = 4;

// Rule body.
constexpr std::size_t kRuleOwner = 0;
constexpr std::size_t kRuleExpression = 4;
constexpr std::size_t kRuleOwnerKind = 8;
constexpr std::size_t kRuleBodySize = 12;
constexpr std::uint16_t kRuleOwnedByTable = 1;

// Key body.
constexpr std::size_t kKeyKind = 0;
constexpr std::size_t kKeyDeleteAction = 1;
constexpr std::size_t kKeyUpdateAction = 2;
constexpr std::size_t kKeyTable = 4;
constexpr std::size_t kKeyColumn = 8;
constexpr std::size_t kKeyReferencedCount = 12;
constexpr std::size_t kKeyReferenced = 16;
constexpr std::size_t kKeyBodySize = 20;  // plus 4 per referenced table
// Key kinds beyond primary and unique (engine/base/table_descriptor.h).
constexpr std::uint8_t kKeyForeign = 2;

// Index body.
constexpr std::size_t kIndexSuppressZero = 0;
constexpr std::size_t kIndexSuppressNull = 1;
constexpr std::size_t kIndexColumnSet = 2;
constexpr std::size_t kIndexForm = 52;
constexpr std::size_t kIndexPosition = 54;
constexpr std::size_t kIndexDescription = 56;
constexpr std::size_t kIndexTable = 60;
constexpr std::size_t kIndexColumnCount = 64;
constexpr std::size_t kIndexColumns = 66;
constexpr std::size_t kIndexBodySize = 142;  // plus 2 per key column
constexpr std::uint8_t kIndexOnDomain = 0;
constexpr std::uint8_t kIndexOnColumns = 1;

// Variable body.
constexpr std::size_t kVariableClass = 0;
constexpr std::size_t kVariableType = 4;
constexpr std::size_t kVariableCollation = 8;
constexpr std::size_t kVariableBodySize = 12;

// Privilege block.
constexpr std::size_t kGrantCount = 0;
constexpr std::size_t kGrants = 4;
constexpr std::size_t kGrantSize = 12;
constexpr std::size_t kGrantKey = 0;
constexpr std::size_t kGrantWord = 4;
constexpr std::size_t kGrantColumns = 8;
constexpr std::size_t kColumnGrantCount = 0;
constexpr std::size_t kColumnGrants = 4;
constexpr std::size_t kColumnGrantSize = 8;
constexpr std::size_t kColumnGrantNumber = 0;
constexpr std::size_t kColumnGrantWord = 4;
}  // namespace dict

}  // namespace brenvox::wire
