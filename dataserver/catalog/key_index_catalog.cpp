// Keys in catalog_keys and catalog_key_references, indexes in
// catalog_indexes and catalog_index_columns, and their backend indexes.
// Backend names come from validated identifiers only, quoted.
#include "dataserver/catalog/key_index_catalog.h"

#include <map>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/column_storage.h"
#include "dataserver/store/database_names.h"
#include "engine/base/table_descriptor.h"

namespace dataserver::catalog {
namespace {

using namespace brenvox::wire;

// Keeps keys and indexes as rows in the catalog and, except for foreign keys and domain indexes,
// as a backend index of the same name. The create, drop and rename functions change the backend
// first and the catalog after it. They stop at the first failure without undoing earlier steps, so
// they belong inside a transaction of the caller. Backend indexes cover columns in the form in
// which queries compare them. remake_untrimmed_varchar_indexes brings older VARCHAR indexes to
// that form in a transaction of its own and records in catalog_settings when this is finished.
constexpr std::uint8_t kForeignKey = 2;

// A null error pointer is allowed here, and the message is then dropped. Callers that return an
// optional write "fail(...), std::nullopt", which sets the message and yields nullopt.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool key_step_done(store::Connection* db, store::Statement& s, std::string* error) {
  return s.step() == store::Step::done || fail(error, db->last_error());
}

// A DAL name, or a primary key's: "pk_" and its table's name. PostgreSQL
// keeps 63 bytes of a name.
bool valid_index_name(const std::string& name) {
  // PostgreSQL cuts a longer identifier down to this size, so the backend's name would differ from
  // the catalog's and two long names could become the same.
  constexpr std::size_t kMaxBackendName = 63;
  return name.size() <= kMaxBackendName && valid_database_name(name.substr(0, kDatabaseNameMax));
}

// CREATE [UNIQUE] INDEX over the table's columns of those numbers, each
// as queries compare it, so that they find it.
bool create_backend_index(store::Connection* db, const std::string& name, std::uint32_t table_id,
                          const std::vector<std::uint16_t>& columns, bool unique, std::string* error) {
  const auto table = read_table(db, table_id);
  if (!table) return fail(error, "no table " + std::to_string(table_id));
  if (!valid_index_name(name)) return fail(error, "bad index name " + name);
  std::string sql = std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoted_backend_name(name) +
                    " ON " + quoted_backend_name(table->name) + " (";
  // Columns are found by catalog number, not by place in the table, and keep the order given: {3,
  // 1} puts column 3 first in the index. The list must not be empty, as "()" is not valid SQL.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TableColumn* column = nullptr;
    for (const TableColumn& c : table->columns)
      if (c.number == columns[i]) column = &c;
    if (!column) return fail(error, "no column " + std::to_string(columns[i]));
    const std::string name_sql = quoted_backend_name(column->name);
    // When the compared form is an expression, the index is built on that expression. The backend
    // uses such an index only for queries with a matching expression, so both must come from the
    // same compared_value.
    const std::string key = compared_value(name_sql, column->type);
    // PostgreSQL wants an indexed expression in parentheses.
    sql += (i ? ", " : "") + (key == name_sql ? key : "(" + key + ")");
  }
  return db->execute((sql + ")").c_str(), error);
}

bool drop_backend_index(store::Connection* db, const std::string& name, std::string* error) {
  return db->execute(("DROP INDEX IF EXISTS " + quoted_backend_name(name)).c_str(), error);
}

struct StoredKey {
  std::uint32_t table = 0;
  std::uint16_t column = 0;
  std::uint8_t kind = 0;
};

// A failed read gives nullopt just as a missing key does, and the callers report both as a missing
// key.
std::optional<StoredKey> stored_key(store::Connection* db, std::uint32_t id) {
  auto s = db->prepare("SELECT table_id, column_number, kind FROM catalog_keys WHERE id = ?1");
  if (s->bind(1, std::int64_t{id}).step() != store::Step::row) return std::nullopt;
  return StoredKey{static_cast<std::uint32_t>(s->number(0)), static_cast<std::uint16_t>(s->number(1)),
                   static_cast<std::uint8_t>(s->number(2))};
}

// The table and columns of a column index; a domain's index has no table.
std::optional<std::pair<std::uint32_t, std::vector<std::uint16_t>>> stored_index(store::Connection* db,
                                                                                 std::uint32_t id) {
  auto s = db->prepare("SELECT table_id FROM catalog_indexes WHERE id = ?1");
  if (s->bind(1, std::int64_t{id}).step() != store::Step::row) return std::nullopt;
  // A first member of 0 means no table, and callers then leave the backend alone. The columns
  // follow in position order, which rename_key_or_index needs to build the same index again.
  std::pair<std::uint32_t, std::vector<std::uint16_t>> out{static_cast<std::uint32_t>(s->number(0)), {}};
  auto c = db->prepare("SELECT column_number FROM catalog_index_columns WHERE index_id = ?1 ORDER BY position");
  c->bind(1, std::int64_t{id});
  while (c->step() == store::Step::row) out.second.push_back(static_cast<std::uint16_t>(c->number(0)));
  return out;
}

}  // namespace

bool create_primary_key_index(store::Connection* db, const std::string& name, std::uint32_t table,
                              std::uint16_t column, std::string* error) {
  return create_backend_index(db, name, table, {column}, true, error);
}

// Once the drop has succeeded, a failed rebuild leaves the table without the index until the
// transaction is rolled back. For a unique index, duplicates would go unchecked in the meantime.
bool remake_backend_index(store::Connection* db, const std::string& name, std::uint32_t table,
                          const std::vector<std::uint16_t>& columns, bool unique, std::string* error) {
  return drop_backend_index(db, name, error) && create_backend_index(db, name, table, columns, unique, error);
}

// Building the backend index first means that duplicates already in the column are refused before
// the key is recorded. The object's name and owner, the key's row and its references are then
// written under the one id.
std::optional<std::uint32_t> create_key(store::Connection* db, const KeyDefinition& k, std::string* error) {
  const auto id = next_object_id(db, OK_KEY);
  if (!id) return fail(error, "no free key id"), std::nullopt;
  // A primary or candidate key is kept unique by the backend.
  if (k.kind != kForeignKey && !create_backend_index(db, k.name, k.table, {k.column}, true, error)) return std::nullopt;
  if (!add_object(db, OK_KEY, *id, k.owner, k.name, error)) return std::nullopt;
  auto s = db->prepare(
      "INSERT INTO catalog_keys(id, table_id, kind, column_number, delete_action, update_action) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  s->bind(1, std::int64_t{*id}).bind(2, std::int64_t{k.table}).bind(3, std::int64_t{k.kind});
  s->bind(4, std::int64_t{k.column}).bind(5, std::int64_t{k.on_delete}).bind(6, std::int64_t{k.on_update});
  if (!key_step_done(db, *s, error)) return std::nullopt;
  for (std::size_t i = 0; i < k.references.size(); ++i) {
    auto r = db->prepare("INSERT INTO catalog_key_references(key_id, position, table_id) VALUES(?1, ?2, ?3)");
    r->bind(1, std::int64_t{*id}).bind(2, static_cast<std::int64_t>(i)).bind(3, std::int64_t{k.references[i]});
    if (!key_step_done(db, *r, error)) return std::nullopt;
  }
  // A primary key's column is marked as refusing NULLs, while a candidate key leaves the column's
  // setting as it was. The condition includes the object kind because catalog_columns tells its
  // objects apart by kind as well as id.
  if (k.kind == brenvox::kKeyPrimary) {
    auto n = db->prepare(
        "UPDATE catalog_columns SET nulls_ok = 0 WHERE object_kind = ?1 AND object_id = ?2 AND number = ?3");
    n->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{k.table}).bind(3, std::int64_t{k.column});
    if (!key_step_done(db, *n, error)) return std::nullopt;
  }
  return id;
}

// A domain of 0 means an index on table columns; an index on a domain exists in the catalog only.
// The two suppress settings are stored in the catalog row and are not part of the backend index.
std::optional<std::uint32_t> create_index(store::Connection* db, const IndexDefinition& x, std::string* error) {
  const auto id = next_object_id(db, OK_INDEX);
  if (!id) return fail(error, "no free index id"), std::nullopt;
  if (x.domain == 0 && !create_backend_index(db, x.name, x.table, x.columns, false, error)) return std::nullopt;
  if (!add_object(db, OK_INDEX, *id, x.owner, x.name, error)) return std::nullopt;
  auto s = db->prepare(
      "INSERT INTO catalog_indexes(id, table_id, domain_id, suppress_zero, suppress_null) "
      "VALUES(?1, ?2, NULLIF(?3, 0), ?4, ?5)");
  s->bind(1, std::int64_t{*id}).bind(2, std::int64_t{x.table}).bind(3, std::int64_t{x.domain});
  s->bind(4, std::int64_t{x.suppress_zero}).bind(5, std::int64_t{x.suppress_null});
  if (!key_step_done(db, *s, error)) return std::nullopt;
  // Position, not column number, fixes the order: columns {3, 1} are stored as position 0 with
  // column 3 and position 1 with column 1.
  for (std::size_t i = 0; i < x.columns.size(); ++i) {
    auto c = db->prepare("INSERT INTO catalog_index_columns(index_id, position, column_number) VALUES(?1, ?2, ?3)");
    c->bind(1, std::int64_t{*id}).bind(2, static_cast<std::int64_t>(i)).bind(3, std::int64_t{x.columns[i]});
    if (!key_step_done(db, *c, error)) return std::nullopt;
  }
  return id;
}

// Name and key row are read before the deletions, because the name identifies the backend index
// and the kind tells whether there is one.
bool drop_key(store::Connection* db, std::uint32_t id, std::string* error) {
  const auto name = object_owner(db, make_object_key(OK_KEY, id));
  const auto key = stored_key(db, id);
  if (!name || !key) return fail(error, "no key " + std::to_string(id));
  if (key->kind != kForeignKey && !drop_backend_index(db, name->name, error)) return false;
  for (const char* sql : {"DELETE FROM catalog_key_references WHERE key_id = ?1", "DELETE FROM catalog_keys WHERE id = ?1"}) {
    auto s = db->prepare(sql);
    if (!key_step_done(db, s->bind(1, std::int64_t{id}), error)) return false;
  }
  return remove_object(db, make_object_key(OK_KEY, id), error);
}

// Works in the same order as drop_key, but here the table number decides: 0 means that there is no
// backend index to drop.
bool drop_index(store::Connection* db, std::uint32_t id, std::string* error) {
  const auto name = object_owner(db, make_object_key(OK_INDEX, id));
  const auto index = stored_index(db, id);
  if (!name || !index) return fail(error, "no index " + std::to_string(id));
  if (index->first != 0 && !drop_backend_index(db, name->name, error)) return false;
  for (const char* sql : {"DELETE FROM catalog_index_columns WHERE index_id = ?1", "DELETE FROM catalog_indexes WHERE id = ?1"}) {
    auto s = db->prepare(sql);
    if (!key_step_done(db, s->bind(1, std::int64_t{id}), error)) return false;
  }
  return remove_object(db, make_object_key(OK_INDEX, id), error);
}

// Takes the object key of a key or an index; whatever is not OK_KEY is looked up as an index.
// Uniqueness follows from the kind: the rebuilt index is unique for a key and not unique for an
// index.
bool rename_key_or_index(store::Connection* db, ObjectKey key, const std::string& name, std::string* error) {
  const auto old = object_owner(db, key);
  if (!old) return fail(error, "no object " + std::to_string(key));
  // The backend cannot rename an index: it is made again under the new name.
  if (key_kind(key) == OK_KEY) {
    const auto k = stored_key(db, key_id(key));
    if (!k) return fail(error, "no key");
    if (k->kind != kForeignKey && (!drop_backend_index(db, old->name, error) ||
                                   !create_backend_index(db, name, k->table, {k->column}, true, error)))
      return false;
  } else {
    const auto x = stored_index(db, key_id(key));
    if (!x) return fail(error, "no index");
    if (x->first != 0 && (!drop_backend_index(db, old->name, error) ||
                          !create_backend_index(db, name, x->first, x->second, false, error)))
      return false;
  }
  // The catalog takes the new name last, after the backend has accepted the rebuilt index under
  // it. For a foreign key or a domain index this is the only change.
  return rename_object(db, key, name, error);
}

// Making an earlier dataserver's VARCHAR keys and indexes again.
namespace {


// An index of the catalog with its backend name and columns.
struct UpgradedIndex {
  std::string name;
  std::uint32_t table = 0;
  std::vector<std::uint16_t> columns;
  bool unique = false;
};

// Gives true, false, or nullopt when the read fails. The caller must keep the last two apart, or a
// failed read would start the remaking. Only the presence of the row counts; its value is not
// read.
std::optional<bool> trimmed_indexes_recorded(store::Connection* db, std::string* error) {
  auto s = db->prepare("SELECT 1 FROM catalog_settings WHERE name = ?1");
  switch (s->bind(1, kTrimmedVarcharIndexes).step()) {
    case store::Step::row: return true;
    case store::Step::done: return false;
    default: *error = db->last_error(); return std::nullopt;
  }
}

// Primary and candidate keys (foreign keys have no index of their own),
// then the column indexes (a domain's index has no table).
std::optional<std::vector<UpgradedIndex>> varchar_upgrade_indexes(store::Connection* db, std::string* error) {
  std::vector<UpgradedIndex> out;
  auto k = db->prepare(
      "SELECT o.name, k.table_id, k.column_number FROM catalog_keys k"
      " JOIN catalog_objects o ON o.kind = ?1 AND o.id = k.id WHERE k.kind <> ?2 ORDER BY k.id");
  k->bind(1, std::int64_t{brenvox::wire::OK_KEY}).bind(2, std::int64_t{kForeignKey});
  store::Step step;
  while ((step = k->step()) == store::Step::row)
    out.push_back({k->text(0), static_cast<std::uint32_t>(k->number(1)), {static_cast<std::uint16_t>(k->number(2))}, true});
  // A loop that ended on an error must not pass for a complete list, or the upgrade could be
  // recorded with indexes left out.
  if (step != store::Step::done) return *error = db->last_error(), std::nullopt;
  // Marks where the column indexes begin in the list. With 2 keys found, ids[0] belongs to out[2]
  // and ids[1] to out[3].
  const std::size_t keys = out.size();
  auto x = db->prepare(
      "SELECT o.name, x.id, x.table_id FROM catalog_indexes x"
      " JOIN catalog_objects o ON o.kind = ?1 AND o.id = x.id WHERE x.table_id IS NOT NULL AND x.table_id <> 0"
      " ORDER BY x.id");
  x->bind(1, std::int64_t{brenvox::wire::OK_INDEX});
  std::vector<std::int64_t> ids;
  while ((step = x->step()) == store::Step::row) {
    out.push_back({x->text(0), static_cast<std::uint32_t>(x->number(2)), {}, false});
    ids.push_back(x->number(1));
  }
  if (step != store::Step::done) return *error = db->last_error(), std::nullopt;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto c = db->prepare("SELECT column_number FROM catalog_index_columns WHERE index_id = ?1 ORDER BY position");
    c->bind(1, ids[i]);
    while ((step = c->step()) == store::Step::row) out[keys + i].columns.push_back(static_cast<std::uint16_t>(c->number(0)));
    if (step != store::Step::done) return *error = db->last_error(), std::nullopt;
  }
  return out;
}

const TableColumn* upgraded_column(const CatalogTable& table, std::uint16_t number) {
  for (const TableColumn& c : table.columns)
    if (c.number == number) return &c;
  return nullptr;
}

// One value that two rows of the column share once compared as queries
// compare it; NULLs never collide in a unique index.
std::optional<std::optional<std::string>> colliding_key_value(store::Connection* db, const CatalogTable& table,
                                                          const TableColumn& column, std::string* error) {
  const std::string name = quoted_backend_name(column.name);
  const std::string compared = compared_value(name, column.type);
  // Grouping by the compared form finds what a unique index over it would refuse. Where trailing
  // blanks do not count, 'ab' and 'ab  ' fall into one group of 2, and the answer is 'ab'.
  auto s = db->prepare("SELECT " + compared + " FROM " + quoted_backend_name(table.name) + " WHERE " + name +
                       " IS NOT NULL GROUP BY " + compared + " HAVING count(*) > 1 LIMIT 1");
  // The two layers of the result differ: an outer nullopt means that the query failed, an empty
  // inner value that no rows collide.
  switch (s->step()) {
    case store::Step::row: return std::optional<std::string>(s->text(0));
    case store::Step::done: return std::optional<std::string>();
    default: *error = db->last_error(); return std::nullopt;
  }
}

bool put_trimmed_indexes_setting(store::Connection* db, std::string* error) {
  auto put = db->prepare("INSERT INTO catalog_settings(name, value) VALUES(?1, '1')");
  if (put->bind(1, kTrimmedVarcharIndexes).step() == store::Step::done) return true;
  *error = db->last_error();
  return false;
}

// The remaking itself, inside the transaction; false leaves it to be
// rolled back.
bool remake_varchar_indexes(store::Connection* db, IndexUpgradeResult& result) {
  // The list is read to its end before the first index is dropped, so no catalog query is still
  // open while the backend's indexes change.
  const auto indexes = varchar_upgrade_indexes(db, &result.error);
  if (!indexes) return false;
  std::map<std::uint32_t, std::optional<CatalogTable>> tables;
  for (const UpgradedIndex& index : *indexes) {
    // Each table is read once, however many indexes it has.
    auto [at, added] = tables.try_emplace(index.table);
    if (added) at->second = read_table(db, index.table);
    if (!at->second) return result.error = "no table " + std::to_string(index.table), false;
    const CatalogTable& table = *at->second;
    bool on_varchar = false;
    for (const std::uint16_t number : index.columns) {
      const TableColumn* column = upgraded_column(table, number);
      if (!column) return result.error = index.name + ": no column " + std::to_string(number), false;
      on_varchar = on_varchar || compared_without_trailing_blanks(column->type);
    }
    if (!on_varchar) continue;
    if (index.unique) {
      // Unique entries are keys with one column, and the loop above has shown that this column
      // exists, so the pointer can be used without a test.
      const auto collision = colliding_key_value(db, table, *upgraded_column(table, index.columns[0]), &result.error);
      if (!collision) return false;
      // A colliding key keeps its old index, since the new unique one could not be built. The run
      // goes on, so that the result also names the collisions of other keys.
      if (*collision) {
        result.collisions.push_back({index.name, table.name, **collision});
        continue;
      }
    }
    if (!remake_backend_index(db, index.name, index.table, index.columns, index.unique, &result.error)) return false;
  }
  // With collisions the result is still true, so the indexes that were remade are committed, but
  // the setting stays unwritten and the next call tries again.
  return !result.collisions.empty() || put_trimmed_indexes_setting(db, &result.error);
}

}  // namespace

IndexUpgradeResult remake_untrimmed_varchar_indexes(store::Connection* db) {
  IndexUpgradeResult result;
  // Reading the setting before the transaction spares an upgraded database the write lock.
  const auto done = trimmed_indexes_recorded(db, &result.error);
  if (!done) return result;
  if (*done) return result.outcome = IndexUpgrade::not_needed, result;
  // This function commits or rolls back by itself, which would also end a transaction that the
  // caller had open.
  if (db->in_transaction()) return result.error = "the connection is inside a transaction", result;
  if (!db->begin_write(&result.error)) return result;
  // Another connection may have done it while this one waited for the lock.
  const auto done_meanwhile = trimmed_indexes_recorded(db, &result.error);
  if (done_meanwhile && *done_meanwhile) {
    db->rollback(nullptr);
    return result.outcome = IndexUpgrade::not_needed, result;
  }
  // The steps stop at the first failure, a failed commit included. The collisions are then
  // cleared, because they describe a run that has been rolled back.
  if (!done_meanwhile || !remake_varchar_indexes(db, result) || !db->commit(&result.error)) {
    db->rollback(nullptr);
    result.collisions.clear();
    return result;
  }
  result.outcome = result.collisions.empty() ? IndexUpgrade::remade : IndexUpgrade::collisions;
  return result;
}

// Writes the setting without looking at the indexes, so it suits a database whose indexes already
// have the trimmed form. On one with older indexes it would make remake_untrimmed_varchar_indexes
// answer not_needed and leave them as they are.
bool record_trimmed_varchar_indexes(store::Connection* db, std::string* error) { return put_trimmed_indexes_setting(db, error); }

}  // namespace dataserver::catalog
