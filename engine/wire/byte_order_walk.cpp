// Fields, typed values and the packed query and value trees, converted by
// a codec within the bounds of one buffer.
#include "engine/wire/byte_order_walk.h"

#include "engine/wire/packed_layout.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/query_tree.h"

namespace brenvox::wire {
namespace {

// Storage codes whose data holds numbers.
constexpr unsigned kLengthPrefixedBinary = 3, kLengthPrefixedText = 7;
// For a date or timestamp, typed_data converts the leading 16-bit field alone; whatever follows it
// in the value keeps its bytes.
constexpr unsigned kDate = 9, kTimestamp = 10;
constexpr unsigned kUnicode = 1;
constexpr unsigned kSmallInteger = 12, kInteger = 13, kFloat = 14;

constexpr std::size_t kTableReferenceKey = 4;

// Plan-node entry layouts.
constexpr std::size_t kProjectionValue = 4;
constexpr std::size_t kAggregateValue = 4;
// Counted from the start of an aggregation entry: the function is at 0, the value pointer at 4,
// and these four words fill bytes 8 to 15.
constexpr std::size_t kAggregateWords[] = {8, 10, 12, 14};
constexpr std::size_t kOrderWords[] = {4, 6};
constexpr std::size_t kOrderCollation = 8;
constexpr std::size_t kIndexLeafWord = 8, kIndexLeafKey = 12, kIndexLeafSlot = 16, kIndexLeafColumn = 18;
constexpr std::size_t kTableLeafWords[] = {8, 10, 12};

// Value-node fields beyond the shared ones.
constexpr std::size_t kColumnSlot = 8, kColumnOfSlot = 10, kColumnDomain = 12, kColumnAux = 20;
constexpr std::size_t kOuterWords[] = {8, 10, 12, 14};
constexpr std::size_t kOuterDomain = 16;
constexpr std::size_t kKeyNodeKey = 8;

// Column record of a data-definition request.
constexpr std::size_t kColumnRecordNumber = 0, kColumnRecordKind = 36, kColumnRecordType = 40,
                      kColumnRecordNulls = 44, kColumnRecordCount = 46, kColumnRecordComponents = 48;

}  // namespace

// The bounds check comes before the codec touches the buffer. Past the end the walk is marked
// failed and the answer is 0, so a count that could not be read gives an empty loop. The
// conversion happens in place, so a field must be read once and its answer kept: a second call
// would convert it again.
std::uint16_t ByteOrderWalk::u16(std::size_t at) {
  if (!has(at, 2)) return fail(), 0;
  return codec_.u16(&b_[at]);
}
std::uint32_t ByteOrderWalk::u32(std::size_t at) {
  if (!has(at, 4)) return fail(), 0;
  return codec_.u32(&b_[at]);
}
void ByteOrderWalk::f64(std::size_t at) {
  if (!has(at, 8)) return void(fail());
  codec_.f64(&b_[at]);
}
TypeWord ByteOrderWalk::type(std::size_t at) {
  if (!has(at, 4)) return fail(), 0;
  return codec_.type_word(&b_[at]);
}
std::uint32_t ByteOrderWalk::key(std::size_t at) {
  if (!has(at, 4)) return fail(), 0;
  return codec_.key_word(&b_[at]);
}
std::uint32_t ByteOrderWalk::op(std::size_t at) {
  if (!has(at, 4)) return fail(), 0;
  return codec_.operator_word(&b_[at]);
}
std::uint32_t ByteOrderWalk::node_flags(std::size_t at) {
  if (!has(at, 4)) return fail(), 0;
  return codec_.node_flags(&b_[at]);
}
std::uint32_t ByteOrderWalk::flag_bits(std::size_t at) {
  if (!has(at, 4)) return fail(), 0;
  return codec_.flag_bits(&b_[at]);
}

// A key, a 16-bit count at 4, then that many 16-bit fields from 6; a count of 3 touches 6, 8 and
// 10.
void ByteOrderWalk::key_record(std::size_t at) {
  key(at);
  const std::uint16_t n = u16(at + 4);
  for (std::size_t i = 0; ok_ && i < n; ++i) u16(at + 6 + 2 * i);
}

// Converts the pointer field itself, then turns its value into an index into the buffer. With
// origin 16 and base 1000, a pointer of 1100 lands at 116. A null pointer answers 0 and leaves the
// walk good, while one outside the buffer answers 0 and fails it; callers need only test for 0.
std::size_t ByteOrderWalk::pointer(std::size_t at, const PointerFrame& frame) {
  const std::uint32_t p = u32(at);
  if (p == 0 || !ok_) return 0;
  // Signed 64-bit arithmetic lets a pointer below the base come out negative and be refused below,
  // where 32-bit unsigned arithmetic would wrap to a large offset.
  const std::int64_t offset = static_cast<std::int64_t>(frame.origin) + (std::int64_t{p} - frame.base);
  // An empty part may be placed at the very end; whatever is read there
  // is checked field by field.
  if (offset <= 0 || offset > static_cast<std::int64_t>(b_.size())) return fail(), 0;
  return static_cast<std::size_t>(offset);
}

// The type word must already be in host terms, since both the storage code and the length are
// taken from it. Storage codes not listed hold plain bytes and are left alone, as are integers and
// floats of a length not handled here.
void ByteOrderWalk::typed_data(std::size_t at, TypeWord t) {
  const std::uint32_t length = type_length(t);
  switch (type_storage(t)) {
    case kLengthPrefixedBinary:
    case kLengthPrefixedText:
    case kDate:
    case kTimestamp:
      // Only the 16-bit field in front is a number; for the length-prefixed kinds the payload
      // behind it is bytes.
      u16(at);
      return;
    case kSmallInteger:
    case kInteger:
      if (length == 2) u16(at);
      if (length == 4) u32(at);
      return;
    case kFloat:
      if (length == 4) u32(at);
      if (length == 8) f64(at);
      return;
    case kUnicode:
      // Whole two-byte units only: a length of 5 converts the units at 0 and 2 and leaves the last
      // byte, and a length of 0 converts nothing.
      for (std::size_t unit = 0; unit + 1 < length; unit += 2) u16(at + unit);
      return;
    default:
      return;
  }
}

// Plan and value nodes share one visited set and one depth count. A node reached by two pointers
// would be converted twice, and a cycle would never end, so the second arrival fails the walk. The
// depth limit bounds the recursion.
bool ByteOrderWalk::first_visit(std::size_t at) {
  if (!visited_.insert(at).second || depth_ >= kMaxPackedTreeDepth) return fail();
  return true;
}

void ByteOrderWalk::expr_holder(std::size_t at, const PointerFrame& frame) {
  const std::uint16_t tables = u16(at + packed::kHolderCount);
  u16(at + packed::kHolderAll);
  plan_tree(at + packed::kHolderPlan, frame);
  // Counts down from the last entry; with two tables it takes entry 1, then entry 0, and with none
  // the body never runs.
  for (std::size_t i = tables; ok_ && i-- > 0;) {
    const std::size_t ref = at + packed::kHolderTables + packed::kTableReferenceBytes * i;
    u32(ref);
    key(ref + kTableReferenceKey);
  }
}

void ByteOrderWalk::plan_tree(std::size_t pointer_field, const PointerFrame& frame) {
  const std::size_t at = pointer(pointer_field, frame);
  // A null pointer is an absent child, not an error. A bad pointer also gives 0 here, but the walk
  // has already failed.
  if (at == 0 || !first_visit(at)) return;
  ++depth_;
  plan_node(at, frame);
  --depth_;
}

// Same steps as plan_tree and the same shared state, so a subquery inside a value adds to the
// depth of the plan around it. Optional conditions may be null.
void ByteOrderWalk::value_tree(std::size_t pointer_field, const PointerFrame& frame) {
  const std::size_t at = pointer(pointer_field, frame);
  if (at == 0 || !first_visit(at)) return;
  ++depth_;
  value_node(at, frame);
  --depth_;
}

void ByteOrderWalk::plan_node(std::size_t at, const PointerFrame& frame) {
  using namespace packed;
  node_flags(at + kPlanProperties);
  // The operation is taken from the converted answer, not from the raw bytes, because it selects
  // the layout of the rest of the node.
  const auto operation = static_cast<PlanOperation>(u32(at + kPlanOperation));
  // Entries of aggregation lists: a function, a value, four 16-bit words.
  const auto aggregates = [&](std::size_t entries, std::size_t count) {
    for (std::size_t i = count; ok_ && i-- > 0;) {
      const std::size_t e = entries + kAggregateEntryBytes * i;
      u16(e);
      value_tree(e + kAggregateValue, frame);
      for (std::size_t w : kAggregateWords) u16(e + w);
    }
  };
  switch (operation) {
    case PlanOperation::table_scan:
      for (std::size_t w : kTableLeafWords) u16(at + w);
      break;
    case PlanOperation::index_access:
      u16(at + kIndexLeafSlot);
      u32(at + kIndexLeafWord);
      key(at + kIndexLeafKey);
      u16(at + kIndexLeafColumn);
      value_tree(at + kIndexCondition, frame);
      break;
    case PlanOperation::join:
      plan_tree(at + kPlanChild, frame);
      plan_tree(at + kPlanSecond, frame);
      value_tree(at + kJoinCondition, frame);
      value_tree(at + kJoinPostCondition, frame);
      break;
    case PlanOperation::restriction:
      plan_tree(at + kPlanChild, frame);
      value_tree(at + kRestrictionCondition, frame);
      break;
    case PlanOperation::projection:
    case PlanOperation::projection_alt: {
      // The count is kept from this one read, as the loop below needs it in host order after the
      // field itself has been converted.
      const std::uint16_t n = u16(at + kListCount);
      plan_tree(at + kPlanChild, frame);
      u16(at + kGroupMarker);
      u16(at + kGroupSlot);
      for (std::size_t i = n; ok_ && i-- > 0;) {
        const std::size_t e = at + kListEntries + kProjectionEntryBytes * i;
        u16_halves(e);
        value_tree(e + kProjectionValue, frame);
      }
      break;
    }
    case PlanOperation::set_operation_6:
    case PlanOperation::set_operation_7:
    case PlanOperation::set_operation_8:
      plan_tree(at + kPlanChild, frame);
      plan_tree(at + kPlanSecond, frame);
      break;
    case PlanOperation::grouping: {
      const std::uint16_t n = u16(at + kListCount);
      plan_tree(at + kPlanChild, frame);
      u16(at + kGroupMarker);
      u16(at + kGroupSlot);
      // Each grouping entry is just a pair of 16-bit halves, with no value tree behind it as a
      // projection entry has.
      for (std::size_t i = n; ok_ && i-- > 0;) u16_halves(at + kListEntries + kGroupColumnBytes * i);
      break;
    }
    case PlanOperation::aggregation: {
      const std::uint16_t n = u16(at + kAggregationCount);
      plan_tree(at + kPlanChild, frame);
      aggregates(at + kAggregationEntries, n);
      break;
    }
    case PlanOperation::group_aggregation: {
      const std::uint16_t n = u16(at + kListCount);
      plan_tree(at + kPlanChild, frame);
      u16(at + kGroupMarker);
      u16(at + kGroupSlot);
      aggregates(at + kListEntries, n);
      break;
    }
    case PlanOperation::sort: {
      const std::uint16_t n = u16(at + kSortCount);
      plan_tree(at + kPlanChild, frame);
      for (std::size_t i = n; ok_ && i-- > 0;) {
        const std::size_t e = at + kSortEntries + kOrderEntryBytes * i;
        for (std::size_t w : kOrderWords) u16(e + w);
        key(e + kOrderCollation);
      }
      break;
    }
    default:
      // An unknown operation has an unknown layout, so its fields and children could not be
      // converted; failing avoids passing on a half-converted tree.
      fail();
  }
}

void ByteOrderWalk::value_node(std::size_t at, const PointerFrame& frame) {
  using namespace packed;
  const std::uint16_t kind = u16(at + kValueKind);
  u16(at + kValueFlags);
  // Kept because literals and array literals need the type to convert their data.
  const TypeWord t = type(at + kValueType);
  // Tested ahead of the switch on ValueKind; such a node has just a key after the shared fields.
  if (kind == kUnusedValueKind) return void(key(at + kKeyNodeKey));
  switch (static_cast<ValueKind>(kind)) {
    case ValueKind::column:
      u16(at + kColumnSlot);
      u16(at + kColumnOfSlot);
      key(at + kColumnDomain);
      u32(at + kColumnAux);
      break;
    case ValueKind::outer_column:
      for (std::size_t w : kOuterWords) u16(at + w);
      key(at + kOuterDomain);
      break;
    case ValueKind::literal:
      typed_value(at + kLiteralNull, t);
      break;
    case ValueKind::array_literal: {
      u32(at + kArraySorted);
      const std::uint32_t n = u32(at + kArrayCount);
      const std::size_t stride = type_length(t);
      // The whole array is checked before the loop, so a huge count fails at once instead of being
      // stepped through. Three values of 4 bytes need 12 bytes from kArrayValues. A zero stride
      // would put each element at the same place and is refused; an empty array passes whatever
      // its type length.
      if (n > 0 && (stride == 0 || !has(at + kArrayValues, std::size_t{n} * stride))) return void(fail());
      for (std::size_t i = 0; ok_ && i < n; ++i) typed_data(at + kArrayValues + stride * i, t);
      break;
    }
    case ValueKind::subquery:
      // The holder lies inside the node itself, so no pointer is followed here.
      expr_holder(at + kSubqueryHolder, frame);
      break;
    case ValueKind::op: {
      const std::uint32_t word = op(at + kOperatorWord);
      u32(at + kOperatorLink);
      // The operand count comes from the operator word, not from a count field; each operand is a
      // pointer to its own value tree.
      for (unsigned i = operator_operand_count(word); ok_ && i-- > 0;) value_tree(at + kOperands + kPointerBytes * i, frame);
      break;
    }
    case ValueKind::conversion:
      u32(at + kConversionLink);
      value_tree(at + kConversionChild, frame);
      break;
    case ValueKind::list: {
      u32(at + kListDomain);
      const std::uint16_t n = u16(at + kListElementCount);
      u16(at + kListScratch);
      for (std::size_t i = n; ok_ && i-- > 0;) value_tree(at + kOperands + kPointerBytes * i, frame);
      break;
    }
    default:
      fail();
  }
}

void ByteOrderWalk::column_record(std::size_t at) {
  u16(at + kColumnRecordNumber);
  const std::uint16_t kind = u16(at + kColumnRecordKind);
  // The four bytes at 40 hold either a type word or a key, and the kind at 36 says which; for
  // other kinds they stay untouched.
  if (kind == kColumnOfType) type(at + kColumnRecordType);
  else if (kind == kColumnOfDomain || kind == kColumnOfComposite) key(at + kColumnRecordType);
  u16(at + kColumnRecordNulls);
  const std::uint16_t m = u16(at + kColumnRecordCount);
  // With a count of 3 this converts the fields at 52, 50 and 48, in that order.
  for (std::size_t i = m; ok_ && i-- > 0;) u16(at + kColumnRecordComponents + 2 * i);
}

}  // namespace brenvox::wire
