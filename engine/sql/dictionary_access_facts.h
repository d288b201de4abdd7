// Access facts of the tables of the statement's database, read from the
// dictionary the session opened it with. The facts of a table, and its
// shape for the compilers, are kept while its dictionary stays unchanged,
// so a statement that reads a table read before costs no dictionary walk.
#pragma once

#include <functional>

#include "engine/dictionary/session_databases.h"
#include "engine/sql/access_facts.h"
#include "engine/sql/query_catalog.h"

namespace brenvox::sql {

class DictionaryAccessFacts : public AccessFacts {
 public:
  explicit DictionaryAccessFacts(const OpenDatabaseEntry* database) : database_(database) {}
  SharedTableFacts table_facts(const TableReference& table) const override;

 private:
  const OpenDatabaseEntry* database_;
};

// A table's columns, composites and primary key as the SQL compilers see
// them, kept the same way for the dictionary's version: build makes them
// when none are kept. The name and database number are the caller's.
CatalogTable kept_table_shape(const dictionary::DictionaryArea& area, ObjectKey table,
                              const std::function<CatalogTable()>& build);

// Frees the facts and shapes kept for the next statements (at library
// shutdown).
void forget_kept_table_facts();

}  // namespace brenvox::sql
