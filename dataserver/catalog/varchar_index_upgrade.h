// Keys and indexes on VARCHAR columns that an earlier dataserver made over
// the stored value, trailing blanks included. Queries compare a VARCHAR
// without them, so such an index serves no query until it is made again on
// the compared value; this is done once per database, in one transaction,
// and recorded in its catalog settings.
#pragma once

#include <string>
#include <vector>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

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
