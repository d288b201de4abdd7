// Access facts of the tables of the statement's database, read from the
// dictionary the session opened it with. The facts of a table are kept
// while its dictionary stays unchanged, so a statement that reads a table
// read before costs no dictionary walk.
#pragma once

#include "engine/dictionary/session_databases.h"
#include "engine/sql/access_facts.h"

namespace brenvox::sql {

class DictionaryAccessFacts : public AccessFacts {
 public:
  explicit DictionaryAccessFacts(const OpenDatabaseEntry* database) : database_(database) {}
  SharedTableFacts table_facts(const TableReference& table) const override;

 private:
  const OpenDatabaseEntry* database_;
};

// Frees the facts kept for the next statements (at library shutdown).
void forget_kept_table_facts();

}  // namespace brenvox::sql
