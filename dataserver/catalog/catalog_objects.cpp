// The catalog_objects entry every object has, and the ids of its kinds.
#include "dataserver/catalog/catalog_objects.h"

#include "dataserver/catalog/dictionary_schema.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {

bool catalog_failure(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool step_done(sqlite3* db, sqlite::Statement& s, std::string* error) {
  return s.step() == SQLITE_DONE || catalog_failure(error, sqlite3_errmsg(db));
}

std::optional<std::uint32_t> next_object_id(sqlite3* db, std::uint32_t kind) {
  sqlite::Statement s(db, "SELECT COALESCE(MAX(id), 0) + 1 FROM catalog_objects WHERE kind = ?1");
  if (s.bind(1, std::int64_t{kind}).step() != SQLITE_ROW) return std::nullopt;
  const std::int64_t id = s.number(0);
  if (id > brenvox::wire::kObjectIdMax) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

std::optional<std::int64_t> owner_id(sqlite3* db, const std::string& owner) {
  sqlite::Statement s(db, owner.empty()
                              ? "SELECT MIN(id) FROM catalog_users WHERE id > ?1 AND dba != 0"
                              : "SELECT id FROM catalog_users WHERE name_key = ?1");
  if (owner.empty()) s.bind(1, kSystemUserId);
  else s.bind(1, name_key(owner));
  if (s.step() != SQLITE_ROW || s.is_null(0)) return std::nullopt;
  return s.number(0);
}

bool add_object(sqlite3* db, std::uint32_t kind, std::uint32_t id, std::int64_t owner, const std::string& name,
                std::string* error) {
  sqlite::Statement s(db, "INSERT INTO catalog_objects(kind, id, owner_id, name, name_key) VALUES(?1, ?2, ?3, ?4, ?5)");
  s.bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, owner).bind(4, name).bind(5, name_key(name));
  return step_done(db, s, error);
}

std::optional<std::uint32_t> find_object_id(sqlite3* db, std::uint32_t kind, const std::string& name) {
  sqlite::Statement s(db, "SELECT id FROM catalog_objects WHERE kind = ?1 AND name_key = ?2");
  if (s.bind(1, std::int64_t{kind}).bind(2, name_key(name)).step() != SQLITE_ROW) return std::nullopt;
  return static_cast<std::uint32_t>(s.number(0));
}

}  // namespace dataserver::catalog
