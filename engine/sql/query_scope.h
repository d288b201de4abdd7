// The scopes of the query blocks being compiled: one QueryScope per block,
// linked to the block that encloses it, with its FROM entries in FROM
// order. Column names are resolved here, innermost block first. A scope
// lives only while its block compiles and is owned by that compilation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/query_catalog.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// At most this many FROM entries per block.
constexpr std::uint16_t kMaxFromEntries = 128;

// The FROM indexes (0 to 127) of a block's entries that an expression uses.
class TableBitset {
 public:
  // True when the bit was new.
  bool add(std::uint16_t index);
  void fill(std::uint16_t n);
  bool has(std::uint16_t index) const { return (words_[index / 32] >> (index % 32)) & 1; }
  std::uint16_t count() const { return count_; }

 private:
  std::uint16_t count_ = 0;
  std::array<std::uint32_t, 4> words_{};
};

struct ScopeTable {
  std::string alias;  // the alias, or the table's name
  CatalogTable table;  // for a derived table: its result columns, no database
  // A derived table's compiled query, renumbered into the block; null for a
  // base table.
  std::unique_ptr<ExprHolder> derived;
  std::uint16_t from_index = 0;
  bool correlated = false;  // a nested block used one of its columns
  std::uint16_t base_number = 0;
};

struct QueryScope {
  QueryScope* parent = nullptr;
  std::uint16_t level = 0;
  std::uint16_t slot_counter = 1;
  std::uint16_t base_tables = 0;
  std::vector<ScopeTable> tables;
};

struct ResolvedColumn {
  std::uint16_t table = 0;     // base-table number
  std::uint16_t column = 0;    // position
  std::uint16_t level = 0;     // scope level of the block that owns the table
  TypeWord type = 0;
  std::uint32_t domain = 0;
  ScopeTable* entry = nullptr;
  // A composite column (column 0): its components are the table's
  // columns at these positions.
  const CatalogComposite* composite = nullptr;
};

// Finds [qualifier "."] name in the scopes from innermost outwards, the
// first entry in FROM order that has the column winning. False after
// raising "Unknown column" or "Unknown table alias" (or the privilege
// violation of the catalog).
bool resolve_column(QueryScope& innermost, QueryCatalog& catalog, const std::string& qualifier,
                    const std::string& name, ResolvedColumn& out);

// Case-insensitive equality of names (the dictionary's rule for ASCII).
bool names_equal(const std::string& a, const std::string& b);

}  // namespace brenvox::sql
