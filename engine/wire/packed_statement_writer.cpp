// Packing a statement and its trees. One running total and one write
// position per call: a part is copied only while the total still fits the
// buffer, but every part is counted, so the result is always the full
// length. A pointer is set just before its pointee is packed, to where the
// pointee's copy starts.
#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/base/names.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/wire_layout.h"

namespace brenvox::wire {
namespace {

using namespace packed;

// How the packer reports a node it cannot pack.
constexpr const char* kNoSuchNode = "FALSE";
constexpr const char* kPackerSource = "sqlutils";
// The largest count a 16-bit field can carry: 65535 entries are packed, while 65536 are reported
// as a fault, since the cast would turn them into 0.
constexpr std::size_t kMaxCount = 0xFFFF;

// Lays out one statement, holder or value tree, part after part. Each method works out its
// record's size, claims room with place(), writes the plain fields through the returned Part and
// then follows the children, where point() sets a pointer and the next place() puts the pointee
// there. The order of these calls is the format itself, because the reader accepts a pointer only
// if it names the next part. Running out of room does not stop the walk, so total() still gives
// the length needed. A packer serves one call, as its positions are never reset.
class Packer {
 public:
  Packer(std::uint32_t base, ByteOrder order, std::uint8_t* buffer, std::uint32_t size)
      : base_(base), order_(order), buffer_(buffer), size_(size) {}

  std::uint32_t total() const { return static_cast<std::uint32_t>(total_); }

  void statement(const StatementRecord& record) {
    // The counts are checked before anything is placed, so a statement refused here has a packed
    // length of 0 instead of a record with a shortened count.
    if (!counts_fit(record)) {
      assert_report(kNoSuchNode, kPackerSource, __LINE__);
      return;
    }
    // The type held in the variant selects the body() overload, and each overload lays out its own
    // record.
    std::visit([this](const auto& s) { body(s); }, record);
  }

  void holder(const ExprHolder& h) {
    if (h.tables.size() > kMaxCount) {
      assert_report(kNoSuchNode, kPackerSource, __LINE__);
      return;
    }
    // The table references are part of the holder's own record, so the size has to include them
    // before the plan can be placed behind it.
    Part p = place(kHolderTables + kTableReferenceBytes * h.tables.size());
    p.u32(kHolderResult, 0);  // the result description never travels
    p.u16(kHolderCount, static_cast<std::uint16_t>(h.tables.size()));
    p.u16(kHolderAll, h.all);
    for (std::size_t i = 0; i < h.tables.size(); ++i) {
      p.u32(kHolderTables + kTableReferenceBytes * i, h.tables[i].database);
      p.u32(kHolderTables + kTableReferenceBytes * i + 4, h.tables[i].table);
    }
    plan_pointer(p, kHolderPlan, h.plan.get());
  }

  // Packs a node and then its children, depth first. When the node is reached through a pointer,
  // that pointer has already been set, so leaving the node out puts the next part in the place it
  // names.
  void value(const OptimizerNode& n) {
    const std::size_t bytes = value_bytes(n);
    if (bytes == 0) {  // not a packable kind: an internal fault, nothing is counted
      assert_report(kNoSuchNode, kPackerSource, __LINE__);
      return;
    }
    Part p = place(bytes);
    p.u16(kValueKind, static_cast<std::uint16_t>(n.kind));
    p.u16(kValueFlags, n.flags);
    p.u32(kValueType, n.type);
    switch (n.kind) {
      case ValueKind::column:
        p.u16(8, n.table_slot);
        p.u16(10, n.column);
        p.u32(12, n.domain);
        p.u32(20, n.aux);
        break;
      case ValueKind::outer_column:
        p.u16(8, n.scope_level);
        p.u16(10, n.column);
        p.u16(12, static_cast<std::uint16_t>(n.outer_slot));
        p.u16(14, static_cast<std::uint16_t>(n.outer_column));
        p.u32(16, n.domain);
        break;
      case ValueKind::literal:
        p.u8(kLiteralNull, n.is_null);
        // The room is what the type calls for, whatever the vector holds. With 8 bytes of room, a
        // 3-byte value is followed by 5 zeros and a 10-byte value loses its last 2 bytes.
        p.bytes(kLiteralValue, n.value, bytes - kLiteralValue);
        break;
      case ValueKind::array_literal:
        p.u32(kArraySorted, n.sorted);
        p.u32(kArrayCount, n.count);
        p.bytes(kArrayValues, n.value, bytes - kArrayValues);
        break;
      case ValueKind::subquery:
        subquery(p, n);
        break;
      case ValueKind::op:
        p.u32(kOperatorWord, n.op);
        p.u32(kOperatorLink, n.link);
        // The operator word decides how many pointers there are, not the size of the vector. A
        // missing operand goes out as 0, which the reader refuses, and surplus operands are not
        // sent.
        for (unsigned i = 0; i < operator_operand_count(n.op); ++i) {
          value_pointer(p, kOperands + kPointerBytes * i, operand(n, i));
        }
        break;
      case ValueKind::conversion:
        p.u32(kConversionLink, n.link);
        value_pointer(p, kConversionChild, operand(n, 0));
        break;
      case ValueKind::list:
        p.u32(kListDomain, n.domain);
        p.u16(kListElementCount, static_cast<std::uint16_t>(n.operands.size()));
        p.u16(kListScratch, n.scratch);
        for (std::size_t i = 0; i < n.operands.size(); ++i) {
          value_pointer(p, kOperands + kPointerBytes * i, n.operands[i].get());
        }
        break;
    }
  }

 private:
  // Where one part was copied, or nothing when it did not fit.
  struct Part {
    // Refers to the packer for its buffer and byte order, so a Part must not outlive it.
    Packer* packer;
    // Kept as an optional offset so that callers need no test for room: when it is empty every
    // setter does nothing, and the caller goes on to its children so that they are counted too.
    std::optional<std::size_t> at;
    void u8(std::size_t field, std::uint8_t v) const {
      if (at) packer->buffer_[*at + field] = v;
    }
    void u16(std::size_t field, std::uint16_t v) const {
      if (at) store_u16(packer->buffer_ + *at + field, v, packer->order_);
    }
    void u32(std::size_t field, std::uint32_t v) const {
      if (at) store_u32(packer->buffer_ + *at + field, v, packer->order_);
    }
    void bytes(std::size_t field, const std::vector<std::uint8_t>& v, std::size_t room) const {
      raw(field, v.data(), std::min(room, v.size()));
    }
    void raw(std::size_t field, const void* data, std::size_t count) const {
      // An empty vector may have a null data pointer, which memcpy must not be given even for a
      // count of 0.
      if (at && count > 0) std::memcpy(packer->buffer_ + *at + field, data, count);
    }
  };

  // Claims the padded room for one part. In a buffer of 100 bytes, parts of 48, 40 and 24 bring
  // the total to 48, 88 and 112: the first two are copied, the third is not. The total never
  // shrinks, so nothing after it is copied either, and what was copied is an unbroken start of the
  // packed form.
  Part place(std::size_t bytes) {
    total_ += align8(bytes);
    if (total_ > size_) return {this, std::nullopt};
    // Unused fields and padding go out as zeros, never as stale memory.
    const std::size_t at = write_;
    // Moves only for copied parts. It equals total_ while everything fits and stays put after
    // that.
    write_ += align8(bytes);
    std::memset(buffer_ + at, 0, write_ - at);
    return {this, at};
  }

  // Sets a pointer field to where the next part goes; 0 for a null pointee.
  bool point(const Part& p, std::size_t field, bool present) {
    p.u32(field, present ? base_ + static_cast<std::uint32_t>(write_) : 0);
    return present;
  }
  void plan_pointer(const Part& p, std::size_t field, const ExprNode* node) {
    if (point(p, field, node != nullptr)) plan(*node);
  }
  void value_pointer(const Part& p, std::size_t field, const OptimizerNode* node) {
    if (point(p, field, node != nullptr)) value(*node);
  }
  void holder_pointer(const Part& p, std::size_t field, const ExprHolder* h) {
    if (point(p, field, h != nullptr)) holder(*h);
  }

  // Looks only at counts that belong to the statement record or its columns. Select and delete
  // records have none, and the lists inside trees are checked by holder(), value_bytes() and
  // plan_bytes() when the walk reaches them.
  static bool counts_fit(const StatementRecord& record) {
    if (const auto* u = std::get_if<UpdateStatement>(&record)) return u->sets.size() <= kMaxCount;
    if (const auto* q = std::get_if<InsertQueryStatement>(&record)) return q->target_columns.size() <= kMaxCount;
    if (const auto* r = std::get_if<InsertRowStatement>(&record)) return r->returning.size() <= kMaxCount;
    if (const auto* d = std::get_if<DataDefinitionStatement>(&record)) {
      if (d->columns.size() > kMaxCount || d->privilege_columns.size() > kMaxCount) return false;
      for (const TableColumnEntry& c : d->columns) {
        if (c.components.size() > kMaxCount) return false;
      }
    }
    return true;
  }

  // Gives null for an index beyond the vector, so a node with too few operands gets a zero pointer
  // instead of a read past the end.
  static const OptimizerNode* operand(const OptimizerNode& n, std::size_t i) {
    return i < n.operands.size() ? n.operands[i].get() : nullptr;
  }

  // 0 for a node that cannot be packed: an unknown kind, or more entries
  // than its 16-bit count can say.
  static std::size_t value_bytes(const OptimizerNode& n) {
    // Checked for every kind, although only a list sends its operand count. The limit on a
    // subquery's tables is needed here because its holder does not pass through holder().
    if (n.operands.size() > kMaxCount || (n.subquery && n.subquery->tables.size() > kMaxCount)) return 0;
    switch (n.kind) {
      case ValueKind::column:
      case ValueKind::outer_column: return kColumnNodeBytes;
      case ValueKind::literal: return kLiteralValue + type_length(n.type);
      // The length is widened before the multiplication, so that the product is formed in size_t.
      case ValueKind::array_literal: return kArrayValues + std::size_t{type_length(n.type)} * n.count;
      case ValueKind::subquery:
        return kSubqueryHolder + kHolderTables +
               kTableReferenceBytes * (n.subquery ? n.subquery->tables.size() : 0);
      case ValueKind::op: return kOperands + kPointerBytes * operator_operand_count(n.op);
      case ValueKind::conversion: return kConversionBytes;
      case ValueKind::list: return kOperands + kPointerBytes * n.operands.size();
    }
    return 0;
  }

  void subquery(const Part& p, const OptimizerNode& n) {
    // A subquery node without a holder keeps the zeros from place(). Its plan pointer is then 0,
    // which the reader refuses.
    if (!n.subquery) return;
    const ExprHolder& h = *n.subquery;
    p.u16(kSubqueryHolder + kHolderCount, static_cast<std::uint16_t>(h.tables.size()));
    p.u16(kSubqueryHolder + kHolderAll, h.all);
    for (std::size_t i = 0; i < h.tables.size(); ++i) {
      p.u32(kSubqueryHolder + kHolderTables + kTableReferenceBytes * i, h.tables[i].database);
      p.u32(kSubqueryHolder + kHolderTables + kTableReferenceBytes * i + 4, h.tables[i].table);
    }
    plan_pointer(p, kSubqueryHolder + kHolderPlan, h.plan.get());
  }

  // Size of a plan node's own record without its children, or 0 if it cannot be packed. The four
  // lists are checked whatever the operation is, so an overlong list refuses even a node that
  // would not send it.
  static std::size_t plan_bytes(const ExprNode& n) {
    for (std::size_t count : {n.projections.size(), n.group_columns.size(), n.aggregates.size(), n.order.size()}) {
      if (count > kMaxCount) return 0;
    }
    switch (n.operation) {
      case PlanOperation::table_scan: return kTableLeafBytes;
      case PlanOperation::index_access: return kIndexLeafBytes;
      case PlanOperation::join: return kJoinBytes;
      case PlanOperation::restriction: return kRestrictionBytes;
      case PlanOperation::projection:
      case PlanOperation::projection_alt: return kListEntries + kProjectionEntryBytes * n.projections.size();
      case PlanOperation::set_operation_6:
      case PlanOperation::set_operation_7:
      case PlanOperation::set_operation_8: return kSetOperationBytes;
      case PlanOperation::grouping: return kListEntries + kGroupColumnBytes * n.group_columns.size();
      case PlanOperation::aggregation: return kAggregationEntries + kAggregateEntryBytes * n.aggregates.size();
      case PlanOperation::group_aggregation: return kListEntries + kAggregateEntryBytes * n.aggregates.size();
      case PlanOperation::sort: return kSortEntries + kOrderEntryBytes * n.order.size();
    }
    return 0;
  }

  void plan(const ExprNode& n) {
    const std::size_t bytes = plan_bytes(n);
    if (bytes == 0) {  // not a packable operation: an internal fault, nothing is counted
      assert_report(kNoSuchNode, kPackerSource, __LINE__);
      return;
    }
    Part p = place(bytes);
    p.u32(kPlanProperties, n.properties);
    p.u32(kPlanOperation, static_cast<std::uint32_t>(n.operation));
    switch (n.operation) {
      case PlanOperation::table_scan:
        p.u16(8, n.leaf.table_slot);
        p.u16(10, n.leaf.result_column);
        p.u16(12, n.leaf.access_mode);
        break;
      case PlanOperation::index_access:
        p.u32(8, n.index.table_reference);
        p.u32(12, n.index.index_number);
        p.u16(16, n.index.table_slot);
        p.u16(18, n.index.rowid_column);
        p.u8(20, n.index.equality_count);
        p.u8(21, n.index.equality_prefix);
        p.u8(22, n.index.single_row);
        p.u8(23, n.index.aggregate_kind);
        // A missing condition goes out as a zero pointer, which the reader accepts here, in
        // contrast to the condition of a restriction.
        value_pointer(p, kIndexCondition, n.condition.get());
        break;
      case PlanOperation::join:
        // Both children go before the conditions, and the reader follows the pointers in this same
        // order. Swapping two of these calls here alone would make the reader refuse every join
        // that has both pointees.
        plan_pointer(p, kPlanChild, n.child.get());
        plan_pointer(p, kPlanSecond, n.second_child.get());
        value_pointer(p, kJoinCondition, n.condition.get());
        value_pointer(p, kJoinPostCondition, n.post_condition.get());
        break;
      case PlanOperation::restriction:
        plan_pointer(p, kPlanChild, n.child.get());
        value_pointer(p, kRestrictionCondition, n.condition.get());
        break;
      case PlanOperation::projection:
      case PlanOperation::projection_alt:
        group_words(p, n, n.projections.size());
        p.u8(kProjectionDistinct, n.distinct);
        p.u8(kProjectionHidden, n.hidden_entries);
        // The child goes before the value trees of the entries, although the loop below also fills
        // in plain fields. The reader likewise reads the child first.
        plan_pointer(p, kPlanChild, n.child.get());
        for (std::size_t i = 0; i < n.projections.size(); ++i) {
          const std::size_t e = kListEntries + kProjectionEntryBytes * i;
          p.u16(e, n.projections[i].table);
          p.u16(e + 2, n.projections[i].column);
          value_pointer(p, e + 4, n.projections[i].value.get());
        }
        break;
      case PlanOperation::set_operation_6:
      case PlanOperation::set_operation_7:
      case PlanOperation::set_operation_8:
        plan_pointer(p, kPlanChild, n.child.get());
        plan_pointer(p, kPlanSecond, n.second_child.get());
        break;
      case PlanOperation::grouping:
        group_words(p, n, n.group_columns.size());
        for (std::size_t i = 0; i < n.group_columns.size(); ++i) {
          const std::size_t e = kListEntries + kGroupColumnBytes * i;
          p.u16(e, n.group_columns[i].table);
          p.u16(e + 2, n.group_columns[i].column);
        }
        plan_pointer(p, kPlanChild, n.child.get());
        break;
      case PlanOperation::aggregation:
        // An aggregation without groups keeps its count in a field of its own and its entries at
        // another offset, so group_words() is not used for it.
        p.u16(kAggregationCount, static_cast<std::uint16_t>(n.aggregates.size()));
        aggregates(p, n, kAggregationEntries);
        break;
      case PlanOperation::group_aggregation:
        group_words(p, n, n.aggregates.size());
        aggregates(p, n, kListEntries);
        break;
      case PlanOperation::sort:
        p.u8(kSortFlag, n.sort_flag);
        p.u16(kSortCount, static_cast<std::uint16_t>(n.order.size()));
        for (std::size_t i = 0; i < n.order.size(); ++i) {
          const std::size_t e = kSortEntries + kOrderEntryBytes * i;
          p.u8(e, n.order[i].descending);
          p.u8(e + 1, n.order[i].collated);
          p.u16(e + 4, n.order[i].table);
          p.u16(e + 6, n.order[i].column);
          // Bytes 2 and 3 of an entry are not set and stay zero, since the table number starts at
          // 4.
          p.u32(e + 8, n.order[i].collation);
        }
        plan_pointer(p, kPlanChild, n.child.get());
        break;
    }
  }

  // Writes the words shared by projections, groupings and group aggregations, which the reader's
  // take_list() reads back. The caller passes the size of the list its operation uses, and
  // plan_bytes() has already held it to 16 bits.
  static void group_words(const Part& p, const ExprNode& n, std::size_t count) {
    p.u16(kGroupMarker, n.group_marker);
    p.u16(kGroupSlot, n.group_slot);
    p.u16(kListCount, static_cast<std::uint16_t>(count));
  }

  void aggregates(const Part& p, const ExprNode& n, std::size_t entries) {
    for (std::size_t i = 0; i < n.aggregates.size(); ++i) {
      const std::size_t e = entries + kAggregateEntryBytes * i;
      p.u16(e, n.aggregates[i].function);
      p.u8(e + 3, n.aggregates[i].distinct);
      p.u16(e + 8, n.aggregates[i].result_table);
      p.u16(e + 10, n.aggregates[i].result_column);
    }
    // The child goes between the two loops because its subtree must come before the first
    // argument. The pointer at offset 4 of each entry is filled in by the second loop.
    plan_pointer(p, kPlanChild, n.child.get());
    for (std::size_t i = 0; i < n.aggregates.size(); ++i) {
      value_pointer(p, entries + kAggregateEntryBytes * i + 4, n.aggregates[i].argument.get());
    }
  }

  // Starts a record whose fields are all set here: apart from the kind byte, the request header
  // stays zero. Data-definition records use fixed_record() instead, as their header is part of the
  // copied bytes.
  Part statement_part(std::size_t bytes, std::uint8_t kind) {
    Part p = place(bytes);
    p.u8(kStatementKindAt, kind);
    return p;
  }
  static void table_words(const Part& p, const TableReference& t) {
    p.u32(kTableDatabase, t.database);
    p.u32(kTableKey, t.table);
  }

  void body(const SelectStatement& s) {
    Part p = statement_part(kSelectBytes, op::kSelect);
    p.u16(kSelectForUpdate, s.for_update);
    p.u32(kSelectReplySize, s.reply_size);
    p.u32(kSelectRowLimit, s.row_limit);
    holder_pointer(p, kSelectHolder, s.query.get());
  }
  void body(const UpdateStatement& s) {
    Part p = statement_part(kUpdateSets + kSetEntryBytes * s.sets.size(), op::kUpdate);
    table_words(p, s.table);
    p.u16(kUpdateAllRows, s.all_rows);
    p.u16(kUpdateSetCount, static_cast<std::uint16_t>(s.sets.size()));
    for (std::size_t i = 0; i < s.sets.size(); ++i) p.u16(kUpdateSets + kSetEntryBytes * i + kSetColumn, s.sets[i].column);
    // The condition is dropped when all_rows is set, since the reader does not follow the pointer
    // in that case and a packed holder would then lie where it expects the first value. With
    // all_rows at 0, a null condition gives a zero pointer, which the reader refuses.
    holder_pointer(p, kUpdateHolder, s.all_rows == 0 ? s.where.get() : nullptr);
    // The values need a loop of their own after the holder; the column numbers above are plain
    // fields and could be written at any time.
    for (std::size_t i = 0; i < s.sets.size(); ++i) {
      value_pointer(p, kUpdateSets + kSetEntryBytes * i + kSetValue, s.sets[i].value.get());
    }
  }
  void body(const DeleteStatement& s) {
    Part p = statement_part(kDeleteBytes, op::kDelete);
    table_words(p, s.table);
    p.u16(kDeleteAllRows, s.all_rows);
    holder_pointer(p, kDeleteHolder, s.all_rows == 0 ? s.where.get() : nullptr);
  }
  void body(const InsertQueryStatement& s) {
    Part p = statement_part(kInsertTargets + 2 * s.target_columns.size(), op::kInsert);
    table_words(p, s.table);
    // This word makes the reader choose insert_query() over insert_row(), as both kinds of record
    // carry the same kind byte.
    p.u16(kInsertSource, kInsertFromQuery);
    p.u16(kInsertTargetCount, static_cast<std::uint16_t>(s.target_columns.size()));
    for (std::size_t i = 0; i < s.target_columns.size(); ++i) p.u16(kInsertTargets + 2 * i, s.target_columns[i]);
    holder_pointer(p, kInsertHolder, s.query.get());
  }
  void body(const InsertRowStatement& s) {
    // The record states the length of the stored row plus a fixed extra, and the reader subtracts
    // the same constant. The sum is formed in size_t, and the record's size is derived from it on
    // both sides by insert_row_record_bytes().
    const std::size_t row_field = std::size_t{s.stored_length} + kStoredRowExtra;
    const std::size_t bytes = insert_row_record_bytes(row_field);
    Part p = statement_part(bytes, op::kInsert);
    table_words(p, s.table);
    p.u16(kInsertEncoded, s.encoded);
    p.u16(kInsertReturningCount, static_cast<std::uint16_t>(s.returning.size()));
    p.u16(kInsertRowField, static_cast<std::uint16_t>(row_field));
    p.bytes(kInsertRow, s.row, bytes - kInsertRow);
    // With nothing to return the pointer stays 0 and no list is placed. The reader insists on that
    // pairing and refuses a present pointer with a count of 0.
    if (!point(p, kInsertReturning, !s.returning.empty())) return;
    Part list = place(2 * s.returning.size());
    for (std::size_t i = 0; i < s.returning.size(); ++i) list.u16(2 * i, s.returning[i]);
  }

  void body(const DataDefinitionStatement& s) {
    // The kind is taken from the handler's own bytes, at offset 46. A record of 46 bytes or fewer
    // has no such byte and counts as kind 0. If no case matches, nothing is placed and the packed
    // length is 0.
    switch (s.record.size() > kStatementKindAt ? s.record[kStatementKindAt] : 0) {
      case op::kCreateTable: create_table(s); break;
      case op::kCreateRule: create_rule(s); break;
      case op::kCreateView: create_view(s); break;
      case op::kGrant:
      case op::kRevoke: privileges(s); break;
      default: break;  // a record without separate parts is sent as it is
    }
  }

  Part fixed_record(const DataDefinitionStatement& s, std::size_t bytes) {
    Part p = place(bytes);
    // At most `bytes` are copied, and a shorter record is filled up with zeros. The callers then
    // write their counts and pointers over the copy, so whatever the handler left in those fields
    // is replaced.
    p.bytes(0, s.record, bytes);
    return p;
  }

  void create_table(const DataDefinitionStatement& s) {
    Part p = fixed_record(s, kTableColumns + kPointerBytes * s.columns.size());
    // The count is written from the vector that also gives the number of pointers, so the two
    // agree whatever the copied record said.
    p.u16(kTableColumnCount, static_cast<std::uint16_t>(s.columns.size()));
    for (std::size_t i = 0; i < s.columns.size(); ++i) column(p, kTableColumns + kPointerBytes * i, s.columns[i]);
  }

  void create_rule(const DataDefinitionStatement& s) {
    Part p = fixed_record(s, kRuleBytes);
    // The size is measured on total_ and not on write_, because total_ goes on growing when the
    // tree no longer fits. The field can be set only after the tree has been walked.
    const std::size_t start = total_;
    value_pointer(p, kRuleTree, s.rule.get());
    p.u32(kRuleTreeSize, static_cast<std::uint32_t>(total_ - start));
    text(p, kRuleText, s.text);
  }

  void create_view(const DataDefinitionStatement& s) {
    const std::size_t n = s.columns.size();
    Part p = fixed_record(s, kViewColumns + kPointerBytes * n);
    p.u16(kViewColumnCount, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) column(p, kViewColumns + kPointerBytes * i, s.columns[i]);
    const std::size_t start = total_;
    holder_pointer(p, kViewHolder, s.view.get());
    p.u32(kViewTreeSize, static_cast<std::uint32_t>(total_ - start));
    // The pointer is set even when there are no columns. The list then takes no room, and the
    // text's pointer gets the same value: both name the current write position.
    point(p, kViewWords, true);
    Part words = place(kPointerBytes * n);
    // One word goes out per column. If view_words is shorter, the remaining words stay zero; if it
    // is longer, the surplus is not sent.
    for (std::size_t i = 0; i < n && i < s.view_words.size(); ++i) words.u32(kPointerBytes * i, s.view_words[i]);
    text(p, kViewText, s.text);
  }

  void privileges(const DataDefinitionStatement& s) {
    // The entries are not held apart from the record, so their number is read from it, in the byte
    // order of the packed form: the handler must have laid the record out in that order. A record
    // too short to hold the count field in full counts as having none.
    const std::size_t entries =
        s.record.size() >= kPrivilegeEntries ? load_u16(s.record.data() + kPrivilegeEntryCount, order_) : 0;
    Part p = fixed_record(s, kPrivilegeEntries + kPrivilegeEntryBytes * entries);
    p.u16(kPrivilegeColumnCount, static_cast<std::uint16_t>(s.privilege_columns.size()));
    point(p, kPrivilegeColumns, true);
    Part list = place(2 * s.privilege_columns.size());
    for (std::size_t i = 0; i < s.privilege_columns.size(); ++i) list.u16(2 * i, s.privilege_columns[i]);
  }

  void column(const Part& parent, std::size_t field, const TableColumnEntry& c) {
    point(parent, field, true);
    Part p = place(kColumnComponents + 2 * c.components.size());
    p.u16(kColumnNumber, c.number);
    // At most kColumnNameBytes - 1 characters are copied into the zeroed field, so a zero follows
    // even the longest name. The reader refuses a name without one.
    p.raw(kColumnName, c.name, strnlen(c.name, kColumnNameBytes - 1));
    p.u16(kColumnKind, c.kind);
    p.u32(kColumnType, c.type_or_domain);
    p.u16(kColumnNulls, c.nulls_allowed);
    p.u16(kColumnComponentCount, static_cast<std::uint16_t>(c.components.size()));
    for (std::size_t i = 0; i < c.components.size(); ++i) p.u16(kColumnComponents + 2 * i, c.components[i]);
  }

  // A text goes with its terminator; a missing text as an empty one.
  void text(const Part& parent, std::size_t field, const std::optional<std::string>& t) {
    const char* chars = t ? t->c_str() : "";
    // The length ends at the first zero byte, so a string that contains one is cut there. The
    // reader finds the end of the text in the same way.
    const std::size_t length = std::strlen(chars);
    point(parent, field, true);
    // Only the characters are copied; the terminator is the zero byte place() left behind them. A
    // text of 7 characters fills 8 bytes exactly, and one of 8 characters takes 16.
    place(length + 1).raw(0, chars, length);
  }

  std::uint32_t base_;
  ByteOrder order_;
  // Not owned. It is not touched until a part fits, so a call with size 0 merely measures.
  std::uint8_t* buffer_;
  std::size_t size_;
  std::size_t total_ = 0;
  std::size_t write_ = 0;
};

}  // namespace

std::uint32_t pack_statement(const StatementRecord& statement, std::uint32_t base, ByteOrder order,
                             std::uint8_t* buffer, std::uint32_t size) {
  Packer packer(base, order, buffer, size);
  packer.statement(statement);
  // A result above size means that the buffer holds only the leading parts. Their pointers can
  // name places that were never filled, so the caller has to pack again into a larger buffer
  // before using it.
  return packer.total();
}

std::uint32_t pack_holder(const ExprHolder& holder, std::uint32_t base, ByteOrder order,
                          std::uint8_t* buffer, std::uint32_t size) {
  Packer packer(base, order, buffer, size);
  packer.holder(holder);
  return packer.total();
}

std::uint32_t pack_value_tree(const OptimizerNode& root, std::uint32_t base, ByteOrder order,
                              std::uint8_t* buffer, std::uint32_t size) {
  Packer packer(base, order, buffer, size);
  packer.value(root);
  return packer.total();
}

}  // namespace brenvox::wire
