// Node constructors. Room for list entries is reserved when a node is made,
// so that appending to a node within its capacity never fails.
#include "engine/sql/node_constructors.h"

#include <cstring>

#include "engine/values/conversion.h"

namespace brenvox::sql {
namespace {

// Reserves room, reporting failure instead of throwing.
template <typename Vector>
bool reserve(Vector& v, std::size_t n) {
  // Reserving up front moves the possible failure to the constructor, which can still answer null.
  // The append functions without a result then have nothing to report while they stay within the
  // reserved capacity.
  try {
    v.reserve(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Takes the child over even when it fails: the parameter owns the tree, so returning null frees
// it. Constructors that can still fail after this call pass null here and attach their child last.
PlanPtr new_plan(NodeAllocator& a, PlanOperation operation, PlanPtr child) {
  PlanPtr n = a.make<ExprNode>();
  if (!n) return nullptr;
  n->operation = operation;
  n->child = std::move(child);
  return n;
}

ValuePtr new_operator(NodeAllocator& a, OperatorWord op, ValuePtr left, ValuePtr right) {
  ValuePtr n = a.make<OptimizerNode>();
  // Room for exactly the operands given is reserved before either is moved, so the two push_back
  // calls below cannot throw. A null right operand makes a node with one operand, not one with an
  // empty second place.
  if (!n || !reserve(n->operands, right ? 2 : 1)) return nullptr;
  n->kind = ValueKind::op;
  n->type = kBooleanType;
  n->op = op;
  n->operands.push_back(std::move(left));
  if (right) n->operands.push_back(std::move(right));
  return n;
}

}  // namespace

ValuePtr new_literal_node(NodeAllocator& a, TypeWord type, std::int32_t value) {
  ValuePtr n = a.make<OptimizerNode>();
  if (!n) return nullptr;
  n->kind = ValueKind::literal;
  n->type = type;
  try {
    // The value must have its full length before the conversion, which writes straight into the
    // buffer.
    n->value.assign(type_length(type), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::uint8_t source[4];
  std::memcpy(source, &value, sizeof source);
  // The integer is passed as raw bytes described by kTemporaryColumnType. A negative result means
  // that the value does not convert to the wanted type; the half-built node is then dropped. The
  // conversion also sets the node's null flag.
  if (convert_by_matrix(type, &n->is_null, n->value.data(), kTemporaryColumnType, 0, source) < 0) {
    return nullptr;
  }
  return n;
}

ValuePtr new_operator_node(NodeAllocator& a, OperatorWord op, ValuePtr operand) {
  return new_operator(a, op, std::move(operand), nullptr);
}

ValuePtr new_operator_node2(NodeAllocator& a, OperatorWord op, ValuePtr left, ValuePtr right) {
  return new_operator(a, op, std::move(left), std::move(right));
}

ValuePtr new_column_node(NodeAllocator& a, TypeWord type, std::int16_t table_slot, std::uint16_t column) {
  ValuePtr n = a.make<OptimizerNode>();
  if (!n) return nullptr;
  n->kind = ValueKind::column;
  n->type = type;
  // The slot is stored unsigned, so a negative argument wraps: -1 is kept as 65535.
  n->table_slot = static_cast<std::uint16_t>(table_slot);
  n->column = column;
  return n;
}

ValuePtr new_pointer_list_node(NodeAllocator& a, std::uint16_t capacity) {
  ValuePtr n = a.make<OptimizerNode>();
  // The list starts empty; capacity is only reserved room, and the type word is left as the node
  // was made.
  if (!n || !reserve(n->operands, capacity)) return nullptr;
  n->kind = ValueKind::list;
  return n;
}

bool pointer_list_append(OptimizerNode& list, ValuePtr& element) {
  try {
    // When growing the vector fails, push_back throws before it moves the element, so the caller's
    // pointer still holds the tree. After success the caller's pointer is null.
    list.operands.push_back(std::move(element));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

PlanPtr new_table_leaf_node(NodeAllocator& a, std::uint16_t table_slot, std::uint16_t result_column,
                            std::uint16_t access_mode) {
  PlanPtr n = new_plan(a, PlanOperation::table_scan, nullptr);
  // The braces fill the leaf's fields in their declared order, so reordering those fields would
  // silently exchange slot, column and mode.
  if (n) n->leaf = {table_slot, result_column, access_mode};
  return n;
}

PlanPtr new_plan_node_op1(NodeAllocator& a, std::uint16_t table_slot, std::uint32_t table_reference,
                          std::uint32_t index_number, ValuePtr condition, std::uint8_t equality_count,
                          std::uint8_t equality_prefix, std::uint8_t single_row) {
  PlanPtr n = new_plan(a, PlanOperation::index_access, nullptr);
  if (!n) return nullptr;
  n->index.table_reference = table_reference;
  n->index.index_number = index_number;
  n->index.table_slot = table_slot;
  n->index.equality_count = equality_count;
  n->index.equality_prefix = equality_prefix;
  n->index.single_row = single_row;
  // The condition may be null; it is moved without being looked at. Had the node not been made,
  // the parameter would have freed it.
  n->condition = std::move(condition);
  return n;
}

PlanPtr new_unary_plan_node(NodeAllocator& a, PlanPtr child) {
  return new_plan(a, PlanOperation::restriction, std::move(child));
}

PlanPtr new_entry_list_node(NodeAllocator& a, PlanPtr child, std::uint16_t capacity) {
  PlanPtr n = new_plan(a, PlanOperation::sort, nullptr);
  // Only the room is reserved; the order stays empty until entry_list_append adds to it.
  if (!n || !reserve(n->order, capacity)) return nullptr;
  n->child = std::move(child);
  return n;
}

void entry_list_append(ExprNode& sort, std::uint16_t table_slot, std::uint16_t column) {
  // Has no way to report failure, so the capacity given to new_entry_list_node must cover every
  // entry the caller will add.
  sort.order.push_back({0, 0, table_slot, column, 0});
}

PlanPtr new_plan_node_op2(NodeAllocator& a, PlanPtr first, PlanPtr second, ValuePtr join_condition,
                          ValuePtr post_condition) {
  PlanPtr n = new_plan(a, PlanOperation::join, nullptr);
  if (!n) return nullptr;
  // The order of the inputs is kept: first becomes child and second becomes second_child. The join
  // condition and the post condition stay in separate fields.
  n->child = std::move(first);
  n->second_child = std::move(second);
  n->condition = std::move(join_condition);
  n->post_condition = std::move(post_condition);
  return n;
}

PlanPtr new_pair_list_node(NodeAllocator& a, PlanPtr child, std::uint16_t capacity) {
  PlanPtr n = new_plan(a, PlanOperation::projection, nullptr);
  if (!n || !reserve(n->projections, capacity)) return nullptr;
  n->child = std::move(child);
  // Both group fields start at the marker that means no group, rather than at a zero that could be
  // read as a real number.
  n->group_marker = kNoGroupMarker;
  n->group_slot = kNoGroupMarker;
  return n;
}

void pair_list_append(ExprNode& projection, std::uint16_t table_slot, std::uint16_t column, ValuePtr value) {
  projection.projections.push_back({table_slot, column, std::move(value)});
}

PlanPtr new_plan_node_op10(NodeAllocator& a, PlanPtr child, std::uint16_t count) {
  PlanPtr n = new_plan(a, PlanOperation::aggregation, nullptr);
  if (!n) return nullptr;
  try {
    // Resized, not reserved: all count entries exist at once and the caller fills them by index.
    // Appending here would put new entries behind the empty ones. Compare new_plan_node_op11,
    // whose list starts empty.
    n->aggregates.resize(count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  n->child = std::move(child);
  return n;
}

PlanPtr new_plan_node_op11(NodeAllocator& a, PlanPtr child, std::uint16_t capacity) {
  PlanPtr n = new_plan(a, PlanOperation::group_aggregation, nullptr);
  // The entries are to be appended, so the size stays 0 and only the capacity is set.
  if (!n || !reserve(n->aggregates, capacity)) return nullptr;
  n->child = std::move(child);
  n->group_marker = kNoGroupMarker;
  n->group_slot = kNoGroupMarker;
  return n;
}

PlanPtr new_plan_node_op9(NodeAllocator& a, PlanPtr child, std::uint16_t capacity) {
  PlanPtr n = new_plan(a, PlanOperation::grouping, nullptr);
  if (!n || !reserve(n->group_columns, capacity)) return nullptr;
  n->child = std::move(child);
  return n;
}

}  // namespace brenvox::sql
