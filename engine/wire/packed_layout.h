// Field offsets and fixed sizes of the records of a packed statement, shared
// by its writer and its reader so the two cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox::wire::packed {

// Every plan node: property word, operation; most have a child at 8.
constexpr std::size_t kPlanProperties = 0, kPlanOperation = 4, kPlanChild = 8, kPlanSecond = 12;
constexpr std::size_t kTableLeafBytes = 16;
constexpr std::size_t kIndexLeafBytes = 28, kIndexCondition = 24;
constexpr std::size_t kJoinBytes = 24, kJoinCondition = 16, kJoinPostCondition = 20;
constexpr std::size_t kRestrictionBytes = 16, kRestrictionCondition = 12;
constexpr std::size_t kSetOperationBytes = 16;
// Projection, grouping and group aggregation: marker and group slot at 12,
// count at 16, entries at 20.
constexpr std::size_t kGroupMarker = 12, kGroupSlot = 14, kListCount = 16, kListEntries = 20;
// A projection's DISTINCT flag and count of hidden entries: single bytes.
constexpr std::size_t kProjectionDistinct = 18, kProjectionHidden = 19;
constexpr std::size_t kProjectionEntryBytes = 8, kGroupColumnBytes = 4, kAggregateEntryBytes = 16;
// Aggregation without grouping: count at 12, entries at 16.
constexpr std::size_t kAggregationCount = 12, kAggregationEntries = 16;
// Sort: flag at 12, count at 14, entries at 16.
constexpr std::size_t kSortFlag = 12, kSortCount = 14, kSortEntries = 16, kOrderEntryBytes = 12;

// Every value node: kind, flags, type word.
constexpr std::size_t kValueKind = 0, kValueFlags = 2, kValueType = 4;
constexpr std::size_t kColumnNodeBytes = 24;
constexpr std::size_t kLiteralNull = 8, kLiteralValue = 12;
constexpr std::size_t kArraySorted = 8, kArrayCount = 12, kArrayValues = 16;
constexpr std::size_t kSubqueryHolder = 8;
constexpr std::size_t kOperatorWord = 8, kOperatorLink = 12, kOperands = 16;
constexpr std::size_t kConversionLink = 8, kConversionChild = 12, kConversionBytes = 16;
constexpr std::size_t kListDomain = 8, kListElementCount = 12, kListScratch = 14, kListElements = 16;
constexpr std::size_t kPointerBytes = 4;

// Holder: plan, result description (never sent), count, ALL flag, tables.
constexpr std::size_t kHolderPlan = 0, kHolderResult = 4, kHolderCount = 8, kHolderAll = 10,
                      kHolderTables = 12, kTableReferenceBytes = 8;

// Statement bodies, from the record's start.
constexpr std::size_t kSelectForUpdate = 48, kSelectReplySize = 52, kSelectRowLimit = 56,
                      kSelectHolder = 60, kSelectBytes = 64;
constexpr std::size_t kTableDatabase = 48, kTableKey = 52;
constexpr std::size_t kUpdateHolder = 56, kUpdateAllRows = 60, kUpdateSetCount = 62,
                      kUpdateSets = 64, kSetEntryBytes = 8;
// A SET entry: the column's position, then a pointer to its value tree.
constexpr std::size_t kSetColumn = 0, kSetValue = 4;
constexpr std::size_t kDeleteAllRows = 56, kDeleteHolder = 60, kDeleteBytes = 64;
constexpr std::size_t kInsertSource = 56, kInsertHolder = 60, kInsertTargetCount = 64,
                      kInsertTargets = 66;
constexpr std::size_t kInsertEncoded = 60, kInsertReturningCount = 62, kInsertReturning = 64,
                      kInsertRowField = 72, kInsertRow = 76, kInsertRowPrefix = 68;
constexpr std::uint16_t kInsertFromQuery = 1;
constexpr std::uint16_t kStoredRowExtra = 9;  // the row field holds the stored length plus this
constexpr std::size_t kRowAreaRounding = 32;

// Data-definition records.
constexpr std::size_t kTableColumnCount = 120, kTableColumns = 124;
constexpr std::size_t kRuleTreeSize = 128, kRuleTree = 132, kRuleText = 136, kRuleBytes = 140;
constexpr std::size_t kViewTreeSize = 124, kViewHolder = 128, kViewText = 132, kViewColumnCount = 138,
                      kViewWords = 140, kViewColumns = 144;
constexpr std::size_t kPrivilegeColumnCount = 68, kPrivilegeColumns = 72, kPrivilegeEntryCount = 76,
                      kPrivilegeEntries = 80, kPrivilegeEntryBytes = 32;
// Column entry: number, name, kind, type or domain, NULLs allowed, count of
// components, components.
constexpr std::size_t kColumnNumber = 0, kColumnName = 4, kColumnNameBytes = 32, kColumnKind = 36,
                      kColumnType = 40, kColumnNulls = 44, kColumnComponentCount = 46,
                      kColumnComponents = 48;

constexpr std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
// Bytes of a one-row INSERT record whose row field is m.
constexpr std::size_t insert_row_record_bytes(std::size_t m) {
  return kInsertRowPrefix + round_up(m, kRowAreaRounding);
}

}  // namespace brenvox::wire::packed
