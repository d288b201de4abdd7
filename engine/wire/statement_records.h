// The in-memory statement records that travel to a dataserver as packed
// trees: SELECT, UPDATE, DELETE, the two forms of INSERT, and the
// data-definition records with separate parts. The statement compilers fill
// them, the optimizer reads them and the packer (packed_statement.h) sends
// them. A statement request's kind byte is its statement's opcode
// (op::kSelect ...).
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/wire/data_definition_records.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/query_tree.h"

namespace brenvox {

struct SelectStatement {
  std::uint16_t for_update = 0;
  std::uint32_t reply_size = 0;  // of the request, minus 8
  std::uint32_t row_limit = 0;
  std::unique_ptr<ExprHolder> query;
};

struct SetEntry {
  std::uint16_t column = 0;  // 1-based position
  std::unique_ptr<OptimizerNode> value;
};

struct UpdateStatement {
  TableReference table;
  std::uint16_t all_rows = 0;  // 1 without WHERE; the holder is then not sent
  std::unique_ptr<ExprHolder> where;
  std::vector<SetEntry> sets;
};

struct DeleteStatement {
  TableReference table;
  std::uint16_t all_rows = 0;
  std::unique_ptr<ExprHolder> where;
};

// INSERT ... SELECT: the query's result columns go to the target columns.
struct InsertQueryStatement {
  TableReference table;
  std::unique_ptr<ExprHolder> query;
  std::vector<std::uint16_t> target_columns;  // 1-based
};

// INSERT of one row in the table's row layout, possibly run-length encoded.
struct InsertRowStatement {
  TableReference table;
  std::uint16_t encoded = 0;
  std::vector<std::uint16_t> returning;  // 1-based; empty without RETURNING
  std::uint16_t stored_length = 0;       // the row's stored length; the row area holds it plus 9
  std::vector<std::uint8_t> row;
};

using StatementRecord = std::variant<SelectStatement, UpdateStatement, DeleteStatement,
                                     InsertQueryStatement, InsertRowStatement, DataDefinitionStatement>;

}  // namespace brenvox
