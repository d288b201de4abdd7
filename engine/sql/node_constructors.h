// Constructors of query-tree and value-tree nodes for the compilers and the
// optimizer. None copies its operand trees: the new node takes them over.
// Each returns null when its allocator refuses; the operand trees handed to
// it are then freed with the node that was not made.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/node_allocator.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

using ValuePtr = std::unique_ptr<OptimizerNode>;
using PlanPtr = std::unique_ptr<ExprNode>;

// The type of every operator node that the optimizer builds: BOOLEAN.
constexpr TypeWord kBooleanType = 0x100B;
// The type of the optimizer's own temporary columns: a 4-byte integer.
constexpr TypeWord kTemporaryColumnType = 0x400D;

// A literal of the given type holding value, converted from a 4-byte
// integer; null also when the conversion fails.
ValuePtr new_literal_node(NodeAllocator& a, TypeWord type, std::int32_t value);
ValuePtr new_operator_node(NodeAllocator& a, OperatorWord op, ValuePtr operand);
ValuePtr new_operator_node2(NodeAllocator& a, OperatorWord op, ValuePtr left, ValuePtr right);
ValuePtr new_column_node(NodeAllocator& a, TypeWord type, std::int16_t table_slot, std::uint16_t column);
// A brace list with room for capacity elements.
ValuePtr new_pointer_list_node(NodeAllocator& a, std::uint16_t capacity);
// False when the element cannot be added (it is then left with the caller).
bool pointer_list_append(OptimizerNode& list, ValuePtr& element);

PlanPtr new_table_leaf_node(NodeAllocator& a, std::uint16_t table_slot, std::uint16_t result_column,
                            std::uint16_t access_mode);
PlanPtr new_plan_node_op1(NodeAllocator& a, std::uint16_t table_slot, std::uint32_t table_reference,
                          std::uint32_t index_number, ValuePtr condition, std::uint8_t equality_count,
                          std::uint8_t equality_prefix, std::uint8_t single_row);
// A restriction over child whose condition the caller fills in.
PlanPtr new_unary_plan_node(NodeAllocator& a, PlanPtr child);
// A sort over child with room for capacity order entries.
PlanPtr new_entry_list_node(NodeAllocator& a, PlanPtr child, std::uint16_t capacity);
// Adds an ascending order entry on a table slot's column.
void entry_list_append(ExprNode& sort, std::uint16_t table_slot, std::uint16_t column);
PlanPtr new_plan_node_op2(NodeAllocator& a, PlanPtr first, PlanPtr second, ValuePtr join_condition,
                          ValuePtr post_condition);
// A projection over child with room for capacity entries.
PlanPtr new_pair_list_node(NodeAllocator& a, PlanPtr child, std::uint16_t capacity);
void pair_list_append(ExprNode& projection, std::uint16_t table_slot, std::uint16_t column, ValuePtr value);
// Aggregation without grouping, with count zeroed entries.
PlanPtr new_plan_node_op10(NodeAllocator& a, PlanPtr child, std::uint16_t count);
// Aggregation after grouping, with room for capacity entries.
PlanPtr new_plan_node_op11(NodeAllocator& a, PlanPtr child, std::uint16_t capacity);
// A GROUP BY list with room for capacity columns.
PlanPtr new_plan_node_op9(NodeAllocator& a, PlanPtr child, std::uint16_t capacity);

}  // namespace brenvox::sql
