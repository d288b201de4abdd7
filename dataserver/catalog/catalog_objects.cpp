// Catalog objects in catalog_objects, with their grants and remarks.
#include "dataserver/catalog/catalog_objects.h"

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/sqlite/sqlite_statement.h"

namespace dataserver::catalog {
namespace {

using brenvox::wire::key_id;
using brenvox::wire::key_kind;
using brenvox::wire::ObjectKey;

bool done(sqlite3* db, sqlite::Statement& s, std::string* error) {
  if (s.step() == SQLITE_DONE) return true;
  if (error) *error = sqlite3_errmsg(db);
  return false;
}

}  // namespace

std::optional<std::uint32_t> next_object_id(sqlite3* db, std::uint32_t kind) {
  sqlite::Statement s(db, "SELECT COALESCE(MAX(id), 0) + 1 FROM catalog_objects WHERE kind = ?1");
  if (s.bind(1, std::int64_t{kind}).step() != SQLITE_ROW) return std::nullopt;
  const std::int64_t id = s.number(0);
  if (id > brenvox::wire::kObjectIdMax) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

bool add_object(sqlite3* db, std::uint32_t kind, std::uint32_t id, std::int64_t owner, const std::string& name,
                std::string* error) {
  sqlite::Statement s(db, "INSERT INTO catalog_objects(kind, id, owner_id, name, name_key) VALUES(?1, ?2, ?3, ?4, ?5)");
  s.bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, owner).bind(4, name).bind(5, name_key(name));
  return done(db, s, error);
}

std::optional<ObjectKey> find_object(sqlite3* db, std::int64_t owner, const std::string& name) {
  sqlite::Statement s(db, "SELECT kind, id FROM catalog_objects WHERE owner_id = ?1 AND name_key = ?2");
  if (s.bind(1, owner).bind(2, name_key(name)).step() != SQLITE_ROW) return std::nullopt;
  return brenvox::wire::make_object_key(static_cast<std::uint32_t>(s.number(0)), static_cast<std::uint32_t>(s.number(1)));
}

std::optional<ObjectOwner> object_owner(sqlite3* db, ObjectKey key) {
  sqlite::Statement s(db, "SELECT owner_id, name FROM catalog_objects WHERE kind = ?1 AND id = ?2");
  if (s.bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).step() != SQLITE_ROW)
    return std::nullopt;
  return ObjectOwner{s.number(0), s.text(1)};
}

std::optional<std::int64_t> user_id(sqlite3* db, const std::string& name) {
  sqlite::Statement s(db, "SELECT id FROM catalog_users WHERE name_key = ?1");
  if (s.bind(1, name_key(name)).step() != SQLITE_ROW) return std::nullopt;
  return s.number(0);
}

std::optional<std::string> object_owner_name(sqlite3* db, std::int64_t user_id) {
  sqlite::Statement s(db, "SELECT name FROM catalog_users WHERE id = ?1");
  if (s.bind(1, user_id).step() != SQLITE_ROW) return std::nullopt;
  return s.text(0);
}

bool rename_object(sqlite3* db, ObjectKey key, const std::string& name, std::string* error) {
  sqlite::Statement s(db, "UPDATE catalog_objects SET name = ?3, name_key = ?4 WHERE kind = ?1 AND id = ?2");
  s.bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).bind(3, name).bind(4, name_key(name));
  return done(db, s, error);
}

bool remove_object(sqlite3* db, ObjectKey key, std::string* error) {
  static const char* const kRemovals[] = {
      "DELETE FROM catalog_grants WHERE object_kind = ?1 AND object_id = ?2",
      "DELETE FROM catalog_comments WHERE object_kind = ?1 AND object_id = ?2",
      "DELETE FROM catalog_objects WHERE kind = ?1 AND id = ?2",
  };
  for (const char* sql : kRemovals) {
    sqlite::Statement s(db, sql);
    s.bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)});
    if (!done(db, s, error)) return false;
  }
  return true;
}

}  // namespace dataserver::catalog
