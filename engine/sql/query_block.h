// The query-block compiler: compiles one SELECT block from the statement's
// tokens into an ExprHolder (query tree, result description and the base
// tables it reads). The SELECT statement calls it for its query and the
// search-condition parser for every sub-query.
#pragma once

#include <memory>

#include "engine/sql/search_condition.h"

namespace brenvox::sql {

// The reader stands on SELECT; on return it stands on the first token after
// the block (after its ORDER BY). A parent set makes the block a nested
// one: it may see the enclosing blocks' columns, and the set receives the
// FROM indexes of the enclosing tables it uses. Null after raising.
/* SELECT [ALL | DISTINCT] item {, item} [FROM table {, table}] [WHERE condition]
   [GROUP BY column {, column}] [HAVING condition] [ORDER BY key [ASC | DESC] {, ...}] */
std::unique_ptr<ExprHolder> compile_query_block(SqlCompiler& c, TableBitset* parent_set);

// A name token's text, or an operand's value as text; false after raising.
bool take_name(StatementTokens& t, std::string& out);

// A table's name as FROM and the change statements write it:
// [database "!"] [owner "."] name, or all three in one operand's text.
struct QualifiedName {
  std::string database, owner, name;
};
bool take_qualified_name(StatementTokens& t, QualifiedName& out);

// The most select items of a block, hidden ones included.
constexpr std::size_t kMaxSelectItems = 254;

}  // namespace brenvox::sql
