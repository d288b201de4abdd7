// The in-memory trees of a compiled query: the query tree of plan nodes
// (ExprNode), the value trees of conditions and expressions
// (OptimizerNode), and the compiled query block that holds them
// (ExprHolder). The compilers build them, the optimizer rewrites them, the
// packer sends them and the dataserver reads them back, so they live here
// beside their byte form (statement_packing.h). Each node owns its children.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/wire/result_description.h"
#include "engine/wire/type_word.h"

namespace brenvox {

using OperatorWord = std::uint32_t;
using ObjectKey = std::uint32_t;

// Operations of plan nodes (the 32-bit word at offset 4 of the byte form).
enum class PlanOperation : std::uint32_t {
  table_scan = 0,
  index_access = 1,
  join = 2,
  restriction = 3,
  projection = 4,
  projection_alt = 5,  // same layout as projection; not built by the compilers
  set_operation_6 = 6,
  set_operation_7 = 7,
  set_operation_8 = 8,
  grouping = 9,
  aggregation = 10,
  group_aggregation = 11,
  sort = 12,
};
constexpr std::uint32_t kLastPlanOperation = 12;

// Kinds of value nodes (the 16-bit word at offset 0 of the byte form);
// kind 7 is never used.
enum class ValueKind : std::uint16_t {
  column = 0,
  outer_column = 1,
  literal = 2,
  array_literal = 3,
  subquery = 4,
  op = 5,
  conversion = 6,
  list = 8,
};
constexpr std::uint16_t kUnusedValueKind = 7;
constexpr std::uint16_t kLastValueKind = 8;

// Table number of a computed value (an aggregate or an expression); its
// column number is then a slot of the query block.
constexpr std::uint16_t kComputedTable = 0xFFFF;
constexpr std::uint16_t kNoGroupMarker = 0xFFFF;
// Column number of the value a domain's rule tests (table 0): no table
// column has it, columns count from 1.
constexpr std::uint16_t kDomainValueColumn = 0;

enum AggregateFunction : std::uint16_t {
  kCarryColumn = 0, kCount = 1, kMax = 2, kMin = 3, kAvg = 4, kSum = 5,
};

struct OptimizerNode;
struct ExprNode;

struct TableReference {
  std::uint32_t database = 0;  // the database's number on the dataserver
  ObjectKey table = 0;
};

// One compiled query block. On the wire its result description is never
// sent (the field travels as 0).
// The holder's select-list word: ALL, DISTINCT (duplicate rows removed),
// or neither.
enum SelectListWord : std::uint16_t { kSelectListPlain = 0, kSelectListAll = 1, kSelectListDistinct = 2 };

struct ExprHolder {
  std::unique_ptr<ExprNode> plan;
  std::unique_ptr<ResultDescription> result;
  std::uint16_t all = kSelectListPlain;  // SelectListWord
  std::vector<TableReference> tables;  // base tables in FROM order, nested ones included
};

struct ProjectionEntry {
  std::uint16_t table = 0;
  std::uint16_t column = 0;
  std::unique_ptr<OptimizerNode> value;
};

struct GroupColumn {
  std::uint16_t table = 0;
  std::uint16_t column = 0;
};

struct AggregateEntry {
  std::uint16_t function = kCarryColumn;
  std::uint8_t distinct = 0;
  std::unique_ptr<OptimizerNode> argument;  // null for COUNT(*)
  std::uint16_t result_table = 0;
  std::uint16_t result_column = 0;
};

struct OrderEntry {
  std::uint8_t descending = 0;
  std::uint8_t collated = 0;
  std::uint16_t table = 0;
  std::uint16_t column = 0;
  ObjectKey collation = 0;  // meaningful only when collated
};

// How a table leaf reads its table.
enum TableAccessMode : std::uint16_t { kScanAccess = 0, kFetchByRowIdAccess = 1, kCountRowsAccess = 2 };

// Table leaf (operation 0).
struct TableLeaf {
  std::uint16_t table_slot = 0;
  std::uint16_t result_column = 0;
  std::uint16_t access_mode = 0;  // 0 scan, 1 fetch by row identifier, 2 count rows only
};

// Index leaf (operation 1), built only by the optimizer; its condition is
// ExprNode::condition.
struct IndexLeaf {
  std::uint32_t table_reference = 0;
  std::uint32_t index_number = 0;
  std::uint16_t table_slot = 0;
  std::uint16_t rowid_column = 0;
  std::uint8_t equality_count = 0;
  std::uint8_t equality_prefix = 0;
  std::uint8_t single_row = 0;
  std::uint8_t aggregate_kind = 0;
};

// One plan node. Which fields mean something depends on the operation:
//   child            every operation but 0 and 1
//   second_child     join and set operations
//   condition        restriction; index leaf's index condition; join predicates
//   post_condition   join: the condition on the joined rows
//   group_marker, group_slot   the two 16-bit words at 12 of projections,
//                    grouping and group aggregation
//   sort_flag        sort: the read-everything-first flag
//   distinct, hidden_entries   a block's projection: its rows are DISTINCT
//                    over all but its last hidden_entries entries (those
//                    its ORDER BY added, which the rows carry unseen)
struct ExprNode {
  std::uint32_t properties = 0;  // the optimizer's property word
  PlanOperation operation = PlanOperation::table_scan;
  std::unique_ptr<ExprNode> child;
  std::unique_ptr<ExprNode> second_child;
  std::unique_ptr<OptimizerNode> condition;
  std::unique_ptr<OptimizerNode> post_condition;
  TableLeaf leaf;
  IndexLeaf index;
  std::uint16_t group_marker = 0;
  std::uint16_t group_slot = 0;
  std::uint8_t sort_flag = 0;
  std::uint8_t distinct = 0;
  std::uint8_t hidden_entries = 0;
  std::vector<ProjectionEntry> projections;
  std::vector<GroupColumn> group_columns;
  std::vector<AggregateEntry> aggregates;
  std::vector<OrderEntry> order;
};

// One value node. By kind:
//   column           table_slot, column, domain, aux
//   outer_column     scope_level, column, outer_slot, outer_column, domain
//   literal          is_null, value (type length bytes)
//   array_literal    sorted, count, value (count values of the type's length)
//   subquery         subquery
//   op               op, link, operands
//   conversion       link, operands[0]; the type is the target type
//   list             domain, scratch, operands (the elements)
struct OptimizerNode {
  ValueKind kind = ValueKind::literal;
  std::uint16_t flags = 0;
  TypeWord type = 0;
  std::uint16_t table_slot = 0;
  std::uint16_t column = 0;
  std::uint16_t scope_level = 0;
  std::int16_t outer_slot = 0;
  std::int16_t outer_column = 0;
  std::uint32_t domain = 0;
  std::uint32_t aux = 0;
  std::uint8_t is_null = 0;
  std::uint32_t sorted = 0;
  std::uint32_t count = 0;
  std::vector<std::uint8_t> value;
  std::unique_ptr<ExprHolder> subquery;
  OperatorWord op = 0;
  std::uint32_t link = 0;
  std::uint16_t scratch = 0;
  std::vector<std::unique_ptr<OptimizerNode>> operands;
  // Client side only, never sent: a literal that holds one of the
  // statement's operand values, so that a kept compile can take the next
  // execution's value in its place (engine/sql/statement_parameters.h).
  std::uint32_t parameter = 0;
};

// Operand count of an operator word (bits 16-18).
constexpr unsigned operator_operand_count(OperatorWord o) { return (o >> 16) & 7; }

}  // namespace brenvox
