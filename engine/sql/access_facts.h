// What the optimizer reads of a base table to choose how it is read: its
// column types and NULL rules, the column sets of its unique keys and its
// indexes on columns. The dictionary answers through DictionaryAccessFacts
// (dictionary_access_facts.h); tests may give their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

struct CatalogIndex {
  ObjectKey number = 0;                // the index's object key, as index leaves name it
  std::vector<std::uint16_t> columns;  // key column positions (1-based), in key order
};

struct TableAccessFacts {
  std::vector<TypeWord> column_types;                   // by position - 1
  std::vector<bool> nulls_ok;                           // by position - 1
  std::vector<bool> collated;                           // by position - 1: its domain has a collating sequence
  std::vector<std::vector<std::uint16_t>> unique_keys;  // column sets of the primary and candidate keys
  std::vector<CatalogIndex> indexes;                    // in the table's order
};

// Shared, as a provider may keep them from one statement to the next.
using SharedTableFacts = std::shared_ptr<const TableAccessFacts>;

class AccessFacts {
 public:
  virtual ~AccessFacts() = default;
  // Null when nothing is known of the table (a view, another database):
  // it is then read by a scan.
  virtual SharedTableFacts table_facts(const TableReference& table) const = 0;
};

}  // namespace brenvox::sql
