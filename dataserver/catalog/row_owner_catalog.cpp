// Tables whose rows belong to the users a column names (see row_owner_catalog.h).
#include "dataserver/catalog/row_owner_catalog.h"

#include "dataserver/catalog/dictionary_schema.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {
namespace {

// Keeps at most one settings row per table, whose value is the name of the column that tells each
// row's user. Setting, reading and forgetting all build the row's name here, so they meet on the
// same row: table 7 uses "row_owner.7". Setting starts from names and checks them against the
// catalog, while reading and forgetting take the id and consult only the settings.
std::string setting_name(std::int64_t table_id) { return "row_owner." + std::to_string(table_id); }

bool failed(store::Connection* db, std::string* error) {
  if (error) *error = db->last_error();
  return false;
}

}  // namespace

bool set_row_owner_column(store::Connection* db, const std::string& table, const std::string& column,
                          std::string* error) {
  auto t = db->prepare("SELECT id FROM catalog_objects WHERE kind = ?1 AND name_key = ?2");
  t->bind(1, std::int64_t{brenvox::wire::OK_TABLE}).bind(2, name_key(table));
  // The message is written through error unchecked here, so the caller must pass a string.
  if (t->step() != store::Step::row) return *error = "no table " + table, false;
  const std::int64_t id = t->number(0);
  // A second row means another table bears the same name; the call refuses rather than choose
  // between them.
  if (t->step() != store::Step::done) return *error = "more than one table " + table, false;
  auto c = db->prepare("SELECT name FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2 AND name_key = ?3");
  c->bind(1, std::int64_t{brenvox::wire::OK_TABLE}).bind(2, id).bind(3, name_key(column));
  if (c->step() != store::Step::row) return *error = "no column " + column + " in " + table, false;
  // The catalog's spelling of the column is stored, not the caller's.
  const std::string name = c->text(0);
  auto put = db->prepare(
      "INSERT INTO catalog_settings(name, value) VALUES(?1, ?2) "
      "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  if (put->bind(1, setting_name(id)).bind(2, name).step() != store::Step::done) return failed(db, error);
  return true;
}

bool read_row_owner_column(store::Connection* db, std::uint32_t table_id, std::string* column, std::string* error) {
  auto get = db->prepare("SELECT value FROM catalog_settings WHERE name = ?1");
  switch (get->bind(1, setting_name(table_id)).step()) {
    case store::Step::row: *column = get->text(0); return true;
    // No settings row is a normal answer: true with an empty name, so false is left to mean an
    // unreadable catalog.
    case store::Step::done: column->clear(); return true;
    default: return failed(db, error);
  }
}

bool forget_row_owner_column(store::Connection* db, std::uint32_t table_id, std::string* error) {
  auto drop = db->prepare("DELETE FROM catalog_settings WHERE name = ?1");
  // Deleting nothing also ends in done, so a table without the rule succeeds.
  if (drop->bind(1, setting_name(table_id)).step() != store::Step::done) return failed(db, error);
  return true;
}

}  // namespace dataserver::catalog
