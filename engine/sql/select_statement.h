// The SELECT statement: its query block, the cursor it reads into and the
// cursor's mode, as the kind-57 statement record; and the answer that a
// select without tables (or with a constant-false condition) gets on the
// client, without a request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cursors/cursor_state.h"
#include "engine/sql/search_condition.h"
#include "engine/wire/statement_records.h"

namespace brenvox::sql {

// Cursor modes.
enum CursorMode : std::uint8_t { kForwardOnly = 1, kScrolling = 2 };

struct CompiledSelect {
  SelectStatement record;   // its holder still carries the result description
  std::string cursor_name;  // empty: the session's current cursor
  CursorMode mode = kForwardOnly;
  std::unique_ptr<UpdateList> update_list;  // FOR UPDATE: what the cursor may change
  // From the kept compiles (kept_statements.h): the number of the compile
  // kept on this, its first execution (0: none), and whether the query is
  // already the kept plan with this execution's values.
  std::uint64_t kept = 0;
  bool planned = false;
};

/* SELECT query [INTO cursor] [FOR [EXTRACT | READONLY | SHARED] [UPDATE [OF column {, column} | (column {, ...})]]] */
// False after raising.
bool compile_select_statement(SqlCompiler& c, CompiledSelect& out);

// The update list of SELECT ... FOR UPDATE over the compiled query, the
// reader after UPDATE: one table, plain columns of it, its primary key
// selected (added as hidden columns when missing). Null after raising.
std::unique_ptr<UpdateList> build_update_list(SqlCompiler& c, ExprHolder& query);

// What the client answers itself.
enum class LocalAnswer {
  send,    // the dataserver must answer
  no_rows, // a constant-false condition: complete with no rows
  one_row, // no tables: the row is built here
  failed,  // raised
};

// Decides the local answer of a compiled query and, for one row, writes
// its row block (header and the one fixed row) into block.
LocalAnswer answer_locally(const ExprHolder& query, std::vector<std::uint8_t>& block);
// Whether answer_locally sends the query to the dataserver without reading
// any of its literals, so that it does for any values of them.
bool sent_whatever_values(const ExprHolder& query);

}  // namespace brenvox::sql
