// Reading a packed statement back into trees. The reader walks the parts in
// the packer's order and keeps the offset where the next part must start;
// every pointer must name exactly that place, so a buffer can describe only
// one finite tree, and every part must lie inside the bytes received.
#include <cstring>
#include <new>
#include <optional>

#include "engine/base/error_codes.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/packed_literals.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/wire_layout.h"

namespace brenvox::wire {
namespace {

using namespace packed;

// Thrown inside the reader only and turned into the refusal code at its edge.
struct Malformed {};

// Turns packed bytes into one tree owned by the caller. statement(), holder() and value() can each
// start a read, and finish() has to follow the outermost one. All reading methods share next_:
// they peek there to learn a record's size, claim it with take(), copy its plain fields and then
// follow its pointers in the packer's order. Changing that order would refuse well-formed input,
// because a pointer is compared with next_ at the moment it is followed. A failed check throws
// Malformed, so no method hands back a half-read part.
class Reader {
 public:
  // The bytes and the literal list are borrowed, so both must outlive the reader. A null list
  // means that the places are not wanted; only the literal case of value() adds to it.
  Reader(const std::uint8_t* in, std::size_t size, std::uint32_t base, ByteOrder order,
         std::vector<LiteralPlace>* literals = nullptr)
      : in_(in), size_(size), base_(base), order_(order), literals_(literals) {}

  // The whole buffer must have been used, up to the last part's padding.
  void finish() const { require(align8(size_) == next_); }

  StatementRecord statement() {
    require(have(kStatementHeaderBytes));
    // Nothing has been taken yet, so next_ is 0 and this looks at byte 46. The kind is only peeked
    // at: the chosen method takes the whole record, header included, from the same start.
    switch (in_[next_ + kStatementKindAt]) {
      case op::kSelect: return select();
      case op::kUpdate: return update();
      case op::kDelete: return remove();
      case op::kInsert:
        // Both insert forms share one kind byte and are told apart by the source word. The check
        // above covers the header alone, so the length is checked again before this word is read.
        require(have(kInsertSource + 2));
        if (u16(next_ + kInsertSource) == kInsertFromQuery) return insert_query();
        return insert_row();
      case op::kCreateTable: return create_table();
      case op::kCreateRule: return create_rule();
      case op::kCreateView: return create_view();
      case op::kGrant:
      case op::kRevoke: return privileges();
      default: throw Malformed{};
    }
  }

  ExprHolder holder() {
    require(have(kHolderTables));
    // The count has to be read before take(), since it decides how many table references belong to
    // this record and take() then moves next_ past them.
    const std::size_t count = u16(next_ + kHolderCount);
    const std::size_t at = take(kHolderTables + kTableReferenceBytes * count);
    ExprHolder h;
    h.all = u16(at + kHolderAll);
    h.tables = tables(at + kHolderTables, count);
    // The plan's root must start where the holder ends, which is where take() has left next_. A
    // zero pointer is refused, so a holder that was read has a plan.
    h.plan = required_plan(at + kHolderPlan);
    return h;
  }

  // Reads one node with its whole subtree. The words common to all kinds are checked first; the
  // size of the rest depends on the kind, so each case takes its own record, and those of variable
  // size peek at a count, type or operator first.
  std::unique_ptr<OptimizerNode> value() {
    const Depth depth(*this);
    require(have(kValueType + 4));
    auto n = std::make_unique<OptimizerNode>();
    const std::uint16_t kind = u16(next_ + kValueKind);
    // The cast below needs a number that stands for a usable kind. Another one could pass through
    // the switch without taking bytes and come back as an empty node.
    require(kind <= kLastValueKind && kind != kUnusedValueKind);
    n->kind = static_cast<ValueKind>(kind);
    n->flags = u16(next_ + kValueFlags);
    n->type = u32(next_ + kValueType);
    switch (n->kind) {
      case ValueKind::column: {
        const std::size_t at = take(kColumnNodeBytes);
        n->table_slot = u16(at + 8);
        n->column = u16(at + 10);
        n->domain = u32(at + 12);
        n->aux = u32(at + 20);
        break;
      }
      case ValueKind::outer_column: {
        const std::size_t at = take(kColumnNodeBytes);
        n->scope_level = u16(at + 8);
        n->column = u16(at + 10);
        // The tree holds these two words as signed numbers, so the bit pattern 0xFFFF becomes -1
        // here and is turned back by the packer's opposite cast.
        n->outer_slot = static_cast<std::int16_t>(u16(at + 12));
        n->outer_column = static_cast<std::int16_t>(u16(at + 14));
        n->domain = u32(at + 16);
        break;
      }
      case ValueKind::literal: {
        // A packed literal carries no length of its own. The length follows from the type word, so
        // packer and reader agree only as long as both take it from type_length().
        const std::size_t length = type_length(n->type);
        const std::size_t at = take(kLiteralValue + length);
        n->is_null = in_[at + kLiteralNull];
        n->value.assign(in_ + at + kLiteralValue, in_ + at + kLiteralValue + length);
        // The place covers the value bytes alone: a 4-byte literal whose node starts at 48 is
        // listed at 48 + kLiteralValue with length 4. The node pointer survives the later move of
        // the tree into the caller's object, because moving an owning pointer leaves the node
        // where it is.
        if (literals_)
          literals_->push_back({n.get(), static_cast<std::uint32_t>(at + kLiteralValue),
                                static_cast<std::uint32_t>(length)});
        break;
      }
      case ValueKind::array_literal: {
        require(have(kArrayValues));
        // The product is formed in 64 bits because the count is a full 32-bit word: 4-byte
        // elements with a count of 0x40000000 make 0x100000000 bytes, which 32 bits would cut to
        // 0. The comparison with size_ then comes before the cast to size_t, so the cast loses
        // nothing.
        const std::uint64_t length = std::uint64_t{type_length(n->type)} * u32(next_ + kArrayCount);
        require(length <= size_);
        const std::size_t at = take(kArrayValues + static_cast<std::size_t>(length));
        n->sorted = u32(at + kArraySorted);
        n->count = u32(at + kArrayCount);
        n->value.assign(in_ + at + kArrayValues, in_ + at + kArrayValues + length);
        break;
      }
      case ValueKind::subquery: {
        // Here the holder is embedded in the node instead of being reached by a pointer. Its
        // offsets are all shifted by kSubqueryHolder, and node and holder are taken as one part,
        // so holder() cannot be reused.
        require(have(kSubqueryHolder + kHolderTables));
        const std::size_t count = u16(next_ + kSubqueryHolder + kHolderCount);
        const std::size_t at = take(kSubqueryHolder + kHolderTables + kTableReferenceBytes * count);
        n->subquery = std::make_unique<ExprHolder>();
        n->subquery->all = u16(at + kSubqueryHolder + kHolderAll);
        n->subquery->tables = tables(at + kSubqueryHolder + kHolderTables, count);
        n->subquery->plan = required_plan(at + kSubqueryHolder + kHolderPlan);
        break;
      }
      case ValueKind::op: {
        require(have(kOperands));
        // The operator word is peeked at because it alone tells how many operand pointers the
        // record has; no count is stored.
        n->op = u32(next_ + kOperatorWord);
        const std::size_t at = take(kOperands + kPointerBytes * operator_operand_count(n->op));
        n->link = u32(at + kOperatorLink);
        for (unsigned i = 0; i < operator_operand_count(n->op); ++i) {
          // One operand's subtree is read to its end before the next pointer is compared. A zero
          // pointer is refused, so the node ends up with exactly as many operands as its operator
          // calls for.
          n->operands.push_back(required_value(at + kOperands + kPointerBytes * i));
        }
        break;
      }
      case ValueKind::conversion: {
        const std::size_t at = take(kConversionBytes);
        n->link = u32(at + kConversionLink);
        n->operands.push_back(required_value(at + kConversionChild));
        break;
      }
      case ValueKind::list: {
        require(have(kOperands));
        // Unlike an operator, a list stores its element count. A count of 0 is accepted and leaves
        // operands empty.
        const std::size_t count = u16(next_ + kListElementCount);
        const std::size_t at = take(kOperands + kPointerBytes * count);
        n->domain = u32(at + kListDomain);
        n->scratch = u16(at + kListScratch);
        for (std::size_t i = 0; i < count; ++i) {
          n->operands.push_back(required_value(at + kListElements + kPointerBytes * i));
        }
        break;
      }
    }
    return n;
  }

 private:
  // Counts the nesting of the tree being read.
  struct Depth {
    // Plans and values share one counter, so a plan inside a subquery adds to the depth of the
    // value around it. The 1000th nested node passes and the 1001st throws. The destructor does
    // not run for that last one, which has no effect because the exception ends the whole read.
    explicit Depth(Reader& r) : reader(r) { require(++reader.depth_ <= kMaxPackedTreeDepth); }
    ~Depth() { --reader.depth_; }
    Reader& reader;
  };

  static void require(bool ok) {
    if (!ok) throw Malformed{};
  }
  // next_ can lie up to 7 bytes beyond size_ when the last part came without its padding, and the
  // first test keeps the subtraction from wrapping. Comparing with the bytes left, instead of
  // adding to next_, also rules out overflow for a large request.
  bool have(std::size_t bytes) const { return next_ <= size_ && bytes <= size_ - next_; }
  // Only the part's own bytes must be present, while next_ moves by the padded length. With 61
  // bytes received, a 5-byte part at 56 passes and next_ becomes 64; finish() accepts that,
  // because 61 rounds up to 64.
  std::size_t take(std::size_t bytes) {
    require(have(bytes));
    const std::size_t at = next_;
    next_ += align8(bytes);
    return at;
  }
  std::uint16_t u16(std::size_t at) const { return load_u16(in_ + at, order_); }
  std::uint32_t u32(std::size_t at) const { return load_u32(in_ + at, order_); }

  // Whether the pointer field at `field` names a pointee; a present pointer
  // must name the place where the next part starts.
  bool follows(std::size_t field) const {
    const std::uint32_t pointer = u32(field);
    if (pointer == 0) return false;
    // With base 0x1000 and next_ at 104, the only nonzero pointer accepted is 0x1068. The sum
    // wraps at 32 bits in the same way as the packer's. Whether the pointee lies inside the buffer
    // is left to the length checks of the method that reads it.
    require(pointer == base_ + static_cast<std::uint32_t>(next_));
    return true;
  }
  std::unique_ptr<ExprNode> optional_plan(std::size_t field) {
    return follows(field) ? plan() : nullptr;
  }
  std::unique_ptr<ExprNode> required_plan(std::size_t field) {
    require(follows(field));
    return plan();
  }
  std::unique_ptr<OptimizerNode> optional_value(std::size_t field) {
    return follows(field) ? value() : nullptr;
  }
  std::unique_ptr<OptimizerNode> required_value(std::size_t field) {
    require(follows(field));
    return value();
  }
  std::unique_ptr<ExprHolder> required_holder(std::size_t field) {
    require(follows(field));
    return std::make_unique<ExprHolder>(holder());
  }

  // Checks no lengths itself: the caller must already have taken the record that holds these
  // entries.
  std::vector<TableReference> tables(std::size_t at, std::size_t count) const {
    std::vector<TableReference> out(count);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = {u32(at + kTableReferenceBytes * i), u32(at + kTableReferenceBytes * i + 4)};
    }
    return out;
  }

  std::unique_ptr<ExprNode> plan() {
    const Depth depth(*this);
    // The operation is not known yet, so this checks just enough for the two words that every plan
    // node starts with. The take() in each case checks the real size.
    require(have(kTableLeafBytes));
    auto n = std::make_unique<ExprNode>();
    const std::uint32_t operation = u32(next_ + kPlanOperation);
    require(operation <= kLastPlanOperation);
    n->properties = u32(next_ + kPlanProperties);
    n->operation = static_cast<PlanOperation>(operation);
    switch (n->operation) {
      case PlanOperation::table_scan: {
        const std::size_t at = take(kTableLeafBytes);
        n->leaf = {u16(at + 8), u16(at + 10), u16(at + 12)};
        break;
      }
      case PlanOperation::index_access: {
        const std::size_t at = take(kIndexLeafBytes);
        n->index = {u32(at + 8), u32(at + 12), u16(at + 16), u16(at + 18),
                    in_[at + 20], in_[at + 21], in_[at + 22], in_[at + 23]};
        // A zero pointer is allowed here and leaves the condition null, as it does for both
        // conditions of a join.
        n->condition = optional_value(at + kIndexCondition);
        break;
      }
      case PlanOperation::join: {
        const std::size_t at = take(kJoinBytes);
        // These four pointers are followed in the order in which the packer sets them. Trying the
        // condition first would compare its pointer with the place where the child starts and
        // refuse a good buffer.
        n->child = required_plan(at + kPlanChild);
        n->second_child = required_plan(at + kPlanSecond);
        n->condition = optional_value(at + kJoinCondition);
        n->post_condition = optional_value(at + kJoinPostCondition);
        break;
      }
      case PlanOperation::restriction: {
        const std::size_t at = take(kRestrictionBytes);
        n->child = required_plan(at + kPlanChild);
        n->condition = required_value(at + kRestrictionCondition);
        break;
      }
      case PlanOperation::projection:
      case PlanOperation::projection_alt: {
        const std::size_t at = take_list(*n, kProjectionEntryBytes);
        // The child is packed ahead of the entries' value trees, so it has to be read before the
        // loop follows their pointers.
        n->child = required_plan(at + kPlanChild);
        n->projections.resize(u16(at + kListCount));
        n->distinct = in_[at + kProjectionDistinct];
        n->hidden_entries = in_[at + kProjectionHidden];
        for (std::size_t i = 0; i < n->projections.size(); ++i) {
          const std::size_t e = at + kListEntries + kProjectionEntryBytes * i;
          n->projections[i].table = u16(e);
          n->projections[i].column = u16(e + 2);
          n->projections[i].value = optional_value(e + 4);
        }
        break;
      }
      case PlanOperation::set_operation_6:
      case PlanOperation::set_operation_7:
      case PlanOperation::set_operation_8: {
        const std::size_t at = take(kSetOperationBytes);
        n->child = required_plan(at + kPlanChild);
        n->second_child = required_plan(at + kPlanSecond);
        break;
      }
      case PlanOperation::grouping: {
        const std::size_t at = take_list(*n, kGroupColumnBytes);
        n->group_columns.resize(u16(at + kListCount));
        for (std::size_t i = 0; i < n->group_columns.size(); ++i) {
          const std::size_t e = at + kListEntries + kGroupColumnBytes * i;
          n->group_columns[i] = {u16(e), u16(e + 2)};
        }
        n->child = required_plan(at + kPlanChild);
        break;
      }
      case PlanOperation::aggregation: {
        require(have(kAggregationEntries));
        const std::size_t count = u16(next_ + kAggregationCount);
        const std::size_t at = take(kAggregationEntries + kAggregateEntryBytes * count);
        // This node has no group words, so its count and entries lie elsewhere than in a group
        // aggregation. Passing the start of the entries lets both forms share aggregates().
        aggregates(*n, at, at + kAggregationEntries, count);
        break;
      }
      case PlanOperation::group_aggregation: {
        const std::size_t at = take_list(*n, kAggregateEntryBytes);
        aggregates(*n, at, at + kListEntries, u16(at + kListCount));
        break;
      }
      case PlanOperation::sort: {
        require(have(kSortEntries));
        const std::size_t count = u16(next_ + kSortCount);
        const std::size_t at = take(kSortEntries + kOrderEntryBytes * count);
        n->sort_flag = in_[at + kSortFlag];
        n->order.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t e = at + kSortEntries + kOrderEntryBytes * i;
          n->order[i] = {in_[e], in_[e + 1], u16(e + 4), u16(e + 6), u32(e + 8)};
        }
        n->child = required_plan(at + kPlanChild);
        break;
      }
    }
    return n;
  }

  // Takes a node with the group words at 12, a count at 16 and entries at 20.
  std::size_t take_list(ExprNode& n, std::size_t entry_bytes) {
    require(have(kListEntries));
    // The size is worked out before take() runs, so the count still comes from the start of this
    // node. Callers can read it again from the returned offset.
    const std::size_t at = take(kListEntries + entry_bytes * u16(next_ + kListCount));
    n.group_marker = u16(at + kGroupMarker);
    n.group_slot = u16(at + kGroupSlot);
    return at;
  }

  // The node starts at `at`, and its entries, already taken, at `entries`. Two loops are needed
  // because the child's subtree lies between the entries and the first argument: the plain fields
  // come first, then the child, then the arguments in entry order.
  void aggregates(ExprNode& n, std::size_t at, std::size_t entries, std::size_t count) {
    n.aggregates.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t e = entries + kAggregateEntryBytes * i;
      n.aggregates[i].function = u16(e);
      n.aggregates[i].distinct = in_[e + 3];
      n.aggregates[i].result_table = u16(e + 8);
      n.aggregates[i].result_column = u16(e + 10);
    }
    n.child = required_plan(at + kPlanChild);
    for (std::size_t i = 0; i < count; ++i) {
      n.aggregates[i].argument = optional_value(entries + kAggregateEntryBytes * i + 4);
    }
  }

  TableReference table_words(std::size_t at) const { return {u32(at + kTableDatabase), u32(at + kTableKey)}; }

  SelectStatement select() {
    const std::size_t at = take(kSelectBytes);
    SelectStatement s;
    s.for_update = u16(at + kSelectForUpdate);
    s.reply_size = u32(at + kSelectReplySize);
    s.row_limit = u32(at + kSelectRowLimit);
    s.query = required_holder(at + kSelectHolder);
    return s;
  }
  UpdateStatement update() {
    require(have(kUpdateSets));
    const std::size_t count = u16(next_ + kUpdateSetCount);
    const std::size_t at = take(kUpdateSets + kSetEntryBytes * count);
    UpdateStatement s;
    s.table = table_words(at);
    s.all_rows = u16(at + kUpdateAllRows);
    // A nonzero all_rows means there is no condition to read, and the holder field is not looked
    // at. With 0 the holder is required, and it comes before the values of the sets.
    if (s.all_rows == 0) s.where = required_holder(at + kUpdateHolder);
    s.sets.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      s.sets[i].column = u16(at + kUpdateSets + kSetEntryBytes * i + kSetColumn);
      s.sets[i].value = required_value(at + kUpdateSets + kSetEntryBytes * i + kSetValue);
    }
    return s;
  }
  DeleteStatement remove() {
    const std::size_t at = take(kDeleteBytes);
    DeleteStatement s;
    s.table = table_words(at);
    s.all_rows = u16(at + kDeleteAllRows);
    if (s.all_rows == 0) s.where = required_holder(at + kDeleteHolder);
    return s;
  }
  InsertQueryStatement insert_query() {
    require(have(kInsertTargets));
    const std::size_t count = u16(next_ + kInsertTargetCount);
    const std::size_t at = take(kInsertTargets + 2 * count);
    InsertQueryStatement s;
    s.table = table_words(at);
    for (std::size_t i = 0; i < count; ++i) s.target_columns.push_back(u16(at + kInsertTargets + 2 * i));
    s.query = required_holder(at + kInsertHolder);
    return s;
  }
  InsertRowStatement insert_row() {
    require(have(kInsertRow));
    const std::size_t row_field = u16(next_ + kInsertRowField);
    // The field counts the stored row plus kStoredRowExtra. A smaller number would wrap in the
    // subtraction below; one equal to it gives a stored_length of 0.
    require(row_field >= kStoredRowExtra);
    const std::size_t bytes = insert_row_record_bytes(row_field);
    const std::size_t at = take(bytes);
    InsertRowStatement s;
    s.table = table_words(at);
    s.encoded = u16(at + kInsertEncoded);
    s.stored_length = static_cast<std::uint16_t>(row_field - kStoredRowExtra);
    // The row keeps all bytes up to the end of the record, so it can be longer than stored_length
    // says.
    s.row.assign(in_ + at + kInsertRow, in_ + at + bytes);
    const std::size_t count = u16(at + kInsertReturningCount);
    // Pointer and count must agree: a zero pointer goes with a count of 0, and a present one with
    // at least one column. The packer places no list at all when nothing is returned.
    if (!follows(at + kInsertReturning)) {
      require(count == 0);
      return s;
    }
    require(count > 0);
    const std::size_t list = take(2 * count);
    for (std::size_t i = 0; i < count; ++i) s.returning.push_back(u16(list + 2 * i));
    return s;
  }

  // Takes the fixed bytes of a data-definition record.
  std::size_t fixed_record(DataDefinitionStatement& s, std::size_t bytes) {
    const std::size_t at = take(bytes);
    // The copy stays in the sender's byte order and still contains the packed pointers. What they
    // lead to is read into separate members.
    s.record.assign(in_ + at, in_ + at + bytes);
    return at;
  }

  DataDefinitionStatement create_table() {
    require(have(kTableColumns));
    const std::size_t count = u16(next_ + kTableColumnCount);
    DataDefinitionStatement s;
    const std::size_t at = fixed_record(s, kTableColumns + kPointerBytes * count);
    for (std::size_t i = 0; i < count; ++i) s.columns.push_back(column(at + kTableColumns + kPointerBytes * i));
    return s;
  }

  DataDefinitionStatement create_rule() {
    DataDefinitionStatement s;
    const std::size_t at = fixed_record(s, kRuleBytes);
    const std::size_t start = next_;
    s.rule = required_value(at + kRuleTree);
    // The record also states the tree's size, counted with padding: a tree whose parts fill 24 and
    // 40 bytes must say 64. The value is compared with how far next_ moved while the tree was
    // read.
    require(u32(at + kRuleTreeSize) == next_ - start);
    s.text = text(at + kRuleText);
    return s;
  }

  DataDefinitionStatement create_view() {
    require(have(kViewColumns));
    const std::size_t count = u16(next_ + kViewColumnCount);
    DataDefinitionStatement s;
    const std::size_t at = fixed_record(s, kViewColumns + kPointerBytes * count);
    for (std::size_t i = 0; i < count; ++i) s.columns.push_back(column(at + kViewColumns + kPointerBytes * i));
    const std::size_t start = next_;
    s.view = required_holder(at + kViewHolder);
    require(u32(at + kViewTreeSize) == next_ - start);
    // follows() runs first, so even with no columns a nonzero pointer must name the right place.
    // An empty list takes no bytes, and the text's pointer then names that same place.
    require(follows(at + kViewWords) || count == 0);
    const std::size_t words = take(kPointerBytes * count);
    for (std::size_t i = 0; i < count; ++i) s.view_words.push_back(u32(words + kPointerBytes * i));
    s.text = text(at + kViewText);
    return s;
  }

  DataDefinitionStatement privileges() {
    require(have(kPrivilegeEntries));
    DataDefinitionStatement s;
    // The privilege entries stay undecoded inside the copied record; only the column numbers form
    // a separate part. The entry count is read before fixed_record() moves next_.
    const std::size_t at =
        fixed_record(s, kPrivilegeEntries + kPrivilegeEntryBytes * u16(next_ + kPrivilegeEntryCount));
    const std::size_t count = u16(at + kPrivilegeColumnCount);
    require(follows(at + kPrivilegeColumns) || count == 0);
    const std::size_t list = take(2 * count);
    for (std::size_t i = 0; i < count; ++i) s.privilege_columns.push_back(u16(list + 2 * i));
    return s;
  }

  TableColumnEntry column(std::size_t field) {
    require(follows(field) && have(kColumnComponents));
    const std::size_t count = u16(next_ + kColumnComponentCount);
    const std::size_t at = take(kColumnComponents + 2 * count);
    TableColumnEntry c;
    // The name is copied at its full width, so a zero byte inside that width is what makes it
    // usable as a C string afterwards.
    require(std::memchr(in_ + at + kColumnName, 0, kColumnNameBytes) != nullptr);
    std::memcpy(c.name, in_ + at + kColumnName, kColumnNameBytes);
    c.number = u16(at + kColumnNumber);
    c.kind = u16(at + kColumnKind);
    c.type_or_domain = u32(at + kColumnType);
    c.nulls_allowed = u16(at + kColumnNulls);
    for (std::size_t i = 0; i < count; ++i) c.components.push_back(u16(at + kColumnComponents + 2 * i));
    return c;
  }

  // A zero-terminated text that must end inside the bytes received.
  std::string text(std::size_t field) {
    // At least one byte must be left for the terminator. This also keeps the length given to
    // memchr from wrapping when next_ has passed size_.
    require(follows(field) && next_ < size_);
    const void* end = std::memchr(in_ + next_, 0, size_ - next_);
    require(end != nullptr);
    const std::size_t length = static_cast<const std::uint8_t*>(end) - (in_ + next_);
    // The terminator is taken but not returned: "abc" takes 4 bytes, moves next_ by 8 and gives a
    // string of length 3.
    const std::size_t at = take(length + 1);
    return std::string(reinterpret_cast<const char*>(in_ + at), length);
  }

  const std::uint8_t* in_;
  std::size_t size_;
  std::uint32_t base_;
  ByteOrder order_;
  std::vector<LiteralPlace>* literals_ = nullptr;
  // Offset of the next part, a multiple of 8 throughout, since it starts at 0 and grows only by
  // padded lengths.
  std::size_t next_ = 0;
  unsigned depth_ = 0;
};

// Runs one read and turns its exceptions into return codes, so that running out of memory is told
// apart from malformed input.
template <typename Read>
std::int16_t guarded(Read read) {
  try {
    read();
    return 0;
  } catch (const Malformed&) {
    return err::kRecordInconsistent;
  } catch (const std::bad_alloc&) {
    return err::kOutOfMemory;
  }
}

}  // namespace

std::int16_t read_packed_statement(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                   ByteOrder order, StatementRecord& statement) {
  return guarded([&] {
    Reader reader(in, size, base, order);
    StatementRecord read = reader.statement();
    reader.finish();
    // The caller's statement is assigned only after finish() has accepted the buffer, so a refused
    // one leaves it as it was.
    statement = std::move(read);
  });
}

std::int16_t read_packed_statement(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                   ByteOrder order, StatementRecord& statement, std::vector<LiteralPlace>& literals) {
  // Places from an earlier call would point into another statement's nodes, so the list starts
  // empty.
  literals.clear();
  const std::int16_t failed = guarded([&] {
    Reader reader(in, size, base, order, &literals);
    StatementRecord read = reader.statement();
    reader.finish();
    statement = std::move(read);
  });
  // Literals found before the failure belonged to a tree that is already destroyed, so their node
  // pointers must not reach the caller.
  if (failed) literals.clear();
  return failed;
}

std::int16_t read_packed_holder(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                ByteOrder order, ExprHolder& holder) {
  return guarded([&] {
    Reader reader(in, size, base, order);
    ExprHolder read = reader.holder();
    reader.finish();
    holder = std::move(read);
  });
}

std::int16_t read_packed_value_tree(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                    ByteOrder order, std::unique_ptr<OptimizerNode>& root) {
  return guarded([&] {
    Reader reader(in, size, base, order);
    std::unique_ptr<OptimizerNode> read = reader.value();
    reader.finish();
    root = std::move(read);
  });
}

}  // namespace brenvox::wire
