// Access facts of the tables of the statement's database, read from the
// dictionary the session opened it with.
#pragma once

#include "engine/dictionary/session_databases.h"
#include "engine/sql/access_facts.h"

namespace brenvox::sql {

class DictionaryAccessFacts : public AccessFacts {
 public:
  explicit DictionaryAccessFacts(const OpenDatabaseEntry* database) : database_(database) {}
  bool table_facts(const TableReference& table, TableAccessFacts& out) const override;

 private:
  const OpenDatabaseEntry* database_;
};

}  // namespace brenvox::sql
