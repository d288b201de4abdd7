// Keys and indexes of a DAL database's tables: their catalog rows and
// the backend index that keeps each primary or candidate key unique and
// serves each column index. A domain's index lives in the catalog only.
// Every change runs inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {

struct KeyDefinition {
  std::string name;
  std::int64_t owner = 0;
  std::uint32_t table = 0;
  std::uint16_t column = 0;
  std::uint8_t kind = 0;  // 0 primary, 1 candidate, 2 foreign
  std::uint8_t on_delete = 0, on_update = 0;
  std::vector<std::uint32_t> references;  // tables a foreign key refers to
};

struct IndexDefinition {
  std::string name;
  std::int64_t owner = 0;
  std::uint32_t table = 0;   // 0 for a domain's index
  std::uint32_t domain = 0;  // 0 for a column index
  bool suppress_zero = false, suppress_null = false;
  std::vector<std::uint16_t> columns;
};

// Each answers the new id, or nullopt with a message.
std::optional<std::uint32_t> create_key(store::Connection* db, const KeyDefinition& key, std::string* error);
std::optional<std::uint32_t> create_index(store::Connection* db, const IndexDefinition& index, std::string* error);
bool drop_key(store::Connection* db, std::uint32_t id, std::string* error);
bool drop_index(store::Connection* db, std::uint32_t id, std::string* error);
// The backend index that keeps a table's primary key unique where the key
// constraint of CREATE TABLE cannot: on a VARCHAR, compared as queries
// compare it.
bool create_primary_key_index(store::Connection* db, const std::string& name, std::uint32_t table,
                              std::uint16_t column, std::string* error);
// Drops the backend index of that name and makes it again, each column as
// queries compare it now.
bool remake_backend_index(store::Connection* db, const std::string& name, std::uint32_t table,
                          const std::vector<std::uint16_t>& columns, bool unique, std::string* error);
// Renames a key or an index with its backend index.
bool rename_key_or_index(store::Connection* db, brenvox::wire::ObjectKey key, const std::string& name,
                         std::string* error);

// Keys and indexes on VARCHAR columns that an earlier dataserver made over
// the stored value, trailing blanks included. Queries compare a VARCHAR
// without them, so such an index serves no query until it is made again on
// the compared value; this is done once per database, in one transaction,
// and recorded in its catalog settings.

// The setting whose presence says the database's VARCHAR indexes are made
// on the compared value; a new database has it from the start.
constexpr const char* kTrimmedVarcharIndexes = "trimmed_varchar_indexes";

// A unique key whose rows hold values that are equal once trailing blanks
// are dropped: its old index stays until the rows are told apart.
struct KeyCollision {
  std::string key;
  std::string table;
  std::string value;  // one of the colliding values, as compared
};

enum class IndexUpgrade {
  not_needed,  // already recorded
  remade,      // all made again and recorded
  collisions,  // the others made again; not recorded, so tried again at the next open
  failed,      // nothing changed
};

struct IndexUpgradeResult {
  IndexUpgrade outcome = IndexUpgrade::failed;
  std::vector<KeyCollision> collisions;
  std::string error;  // why it failed
};

// Makes the database's VARCHAR keys and indexes again when its settings do
// not say that this was done. Runs in a write transaction of its own; a
// connection inside a transaction of its own is left alone (failed).
IndexUpgradeResult remake_untrimmed_varchar_indexes(store::Connection* db);

// Records in a new database that its indexes need nothing (inside the
// creating transaction).
bool record_trimmed_varchar_indexes(store::Connection* db, std::string* error);

}  // namespace dataserver::catalog
