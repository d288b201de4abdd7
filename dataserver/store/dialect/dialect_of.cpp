// The dialect of a connection, from the backend it reaches.
#include "dataserver/store/dialect/sql_dialect.h"

namespace dataserver {

const SqlDialect& dialect_of(const store::Connection& db) {
  switch (db.backend()) {
    case store::Backend::postgresql: return postgresql_dialect();
    case store::Backend::sqlite: break;
  }
  return sqlite_dialect();
}

}  // namespace dataserver
