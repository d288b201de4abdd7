// Creating and reading column defaults.
#include "dataserver/catalog/default_catalog.h"

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "engine/wire/dictionary_layout.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/catalog/variable_catalog.h"

namespace dataserver::catalog {

using brenvox::wire::OK_DEFAULT;
using brenvox::wire::OK_TABLE;

namespace {

bool column_has_default(sqlite3* db, std::uint32_t table_id, std::uint16_t column) {
  sqlite::Statement s(db, "SELECT 1 FROM catalog_defaults WHERE owner_kind = ?1 AND owner_id = ?2 AND column_number = ?3");
  s.bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{table_id}).bind(3, std::int64_t{column});
  return s.step() == SQLITE_ROW;
}

bool is_counter(sqlite3* db, std::uint32_t id) {
  sqlite::Statement s(db, "SELECT 1 FROM catalog_variables WHERE id = ?1 AND class = ?2");
  return s.bind(1, std::int64_t{id}).bind(2, kCounterTag).step() == SQLITE_ROW;
}

}  // namespace

std::optional<std::uint32_t> create_default(sqlite3* db, const DefaultDefinition& d, std::string* error) {
  const auto table = read_table(db, d.table_id);
  const auto owner = owner_id(db, d.owner);
  std::string why;
  if (!table) why = "unknown table";
  else if (d.column < 1 || d.column > table->columns.size()) why = "unknown column " + std::to_string(d.column);
  else if (column_has_default(db, d.table_id, d.column)) why = "the column has a default already";
  else if (d.kind < kDefaultUser || d.kind > kDefaultValue) why = "unknown kind " + std::to_string(d.kind);
  else if (d.kind == kDefaultCounter && !is_counter(db, d.counter_id)) why = "no counter " + std::to_string(d.counter_id);
  else if (!owner) why = "unknown owner " + d.owner;
  const auto id = why.empty() ? next_object_id(db, OK_DEFAULT) : std::nullopt;
  if (!id) {
    catalog_failure(error, "default " + d.name + ": " + (why.empty() ? "no free default id" : why));
    return std::nullopt;
  }
  if (!add_object(db, OK_DEFAULT, *id, *owner, d.name, error)) return std::nullopt;
  sqlite::Statement s(db,
                      "INSERT INTO catalog_defaults(id, owner_kind, owner_id, column_number, kind, counter_id, value,"
                      " value_null, text) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  s.bind(1, std::int64_t{*id}).bind(2, std::int64_t{OK_TABLE}).bind(3, std::int64_t{d.table_id});
  s.bind(4, std::int64_t{d.column}).bind(5, std::int64_t{d.kind}).bind(8, std::int64_t{d.value_null}).bind(9, d.text);
  if (d.kind == kDefaultCounter) s.bind(6, std::int64_t{d.counter_id});
  if (d.kind == kDefaultValue) s.bind_blob(7, d.value);
  if (!step_done(db, s, error)) return std::nullopt;
  return id;
}

std::map<std::uint16_t, ColumnDefault> column_defaults(sqlite3* db, std::uint32_t table_id) {
  std::map<std::uint16_t, ColumnDefault> out;
  sqlite::Statement s(db,
                      "SELECT column_number, kind, counter_id, value, value_null FROM catalog_defaults"
                      " WHERE owner_kind = ?1 AND owner_id = ?2");
  s.bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{table_id});
  while (s.step() == SQLITE_ROW) {
    ColumnDefault& d = out[static_cast<std::uint16_t>(s.number(0))];
    d.kind = static_cast<std::uint16_t>(s.number(1));
    d.counter_id = s.is_null(2) ? 0 : static_cast<std::uint32_t>(s.number(2));
    d.value = s.blob(3);
    d.value_null = s.number(4) != 0;
  }
  return out;
}

bool drop_default(sqlite3* db, std::uint32_t id, std::string* error) {
  sqlite::Statement s(db, "DELETE FROM catalog_defaults WHERE id = ?1");
  if (!step_done(db, s.bind(1, std::int64_t{id}), error)) return false;
  return remove_object(db, brenvox::wire::make_object_key(OK_DEFAULT, id), error);
}

}  // namespace dataserver::catalog
