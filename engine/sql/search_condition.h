// The search-condition parser: turns the tokens of a condition or value
// expression into a value tree (OptimizerNode), resolving columns in the
// scopes of the blocks being compiled, folding operations on literals,
// balancing and converting operand types (condition_nodes.h,
// operand_typing.h), and compiling sub-queries. It serves WHERE and HAVING
// conditions and select-list items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/condition_nodes.h"
#include "engine/sql/query_scope.h"
#include "engine/sql/statement_tokens.h"
#include "engine/wire/query_tree.h"

namespace brenvox {
struct TriggerLookup;
}

namespace brenvox::sql {

// The domain whose rule is compiled: the rule names the domain's value by
// the domain's name, qualified at most by the domain owner's name.
struct RuleDomain {
  std::string name;
  std::string owner;
  TypeWord type = 0;
  ObjectKey key = 0;
};

// One statement's compilation: its tokens, its dictionary (null: the
// statement reads no database) and the innermost block's scope.
struct SqlCompiler {
  SqlCompiler(StatementTokens& reader, QueryCatalog* dictionary) : tokens(reader), catalog(dictionary) {}

  StatementTokens& tokens;
  QueryCatalog* catalog = nullptr;
  QueryScope* scope = nullptr;
  // The FROM tables of the statement's own block, once it has compiled.
  std::vector<CatalogTable> statement_tables;
  // The target table of UPDATE, DELETE or INSERT, as the statement names
  // it: its trigger procedure and trigger queries start from it. Shared
  // with a kept INSERT's shape, which sets it on every execution.
  std::shared_ptr<const CatalogTable> change_target;
  // INSERT ... RETURNING INTO: the cursor that receives the row (empty:
  // the current cursor).
  std::string returning_cursor;
  // A kept INSERT's lookup of its trigger procedure, kept with it (null:
  // the statement looks it up afresh).
  std::shared_ptr<TriggerLookup> trigger_lookup;
  // Set while a domain's rule compiles: names then stand for its value.
  const RuleDomain* rule_domain = nullptr;
};

// What the caller of the parser hands over.
struct SearchContext {
  std::uint16_t slot_base = 0;        // first slot free for aggregates
  std::uint16_t aggregates_added = 0;
  TableBitset* referenced = nullptr;  // FROM indexes of this block's tables used
  std::vector<AggregateEntry>* aggregates = nullptr;  // null where none may stand
};

// Parses one condition (or bare value expression) at the current token and
// leaves the reader on the token after it. Null after an error was raised.
ValueNode parse_condition(SqlCompiler& c, SearchContext& context);

constexpr TypeWord kBooleanResult = 0x100B;

}  // namespace brenvox::sql
