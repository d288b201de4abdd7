// Creating and reading the tables of a DAL database.
#include "dataserver/catalog/table_catalog.h"

#include <cctype>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/catalog/row_owner_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/column_storage.h"
#include "dataserver/catalog/domain_rule_triggers.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/sql_quoting.h"
#include "engine/base/table_descriptor.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {
namespace {

using brenvox::wire::OK_KEY;
using brenvox::wire::OK_TABLE;

// Builds a table in the backend and in the catalog together, reads its description back, and
// caches what was read. Creation turns the definition into CREATE TABLE text, runs it, then
// records the object, its columns and its key before making any key index and domain rule
// triggers. Reading goes the other way, from catalog rows to a description without composite
// columns. The cache fills on demand and must be revalidated before use, so that changes to the
// database are noticed.
constexpr std::int64_t kFirstComposite = 256;  // composite columns are numbered from here

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A VARCHAR key is kept unique by an index of its own, on the value as
// queries compare it (without trailing blanks), which they can then use.
bool indexed_primary_key(const TableColumn& c) { return compared_without_trailing_blanks(c.type); }

}  // namespace

// Gives one column's part of CREATE TABLE, or nullopt with a message when the name breaks the
// identifier rule or the dialect has no type for it.
std::optional<std::string> backend_column_definition(const TableColumn& c, bool primary_key,
                                                     const SqlDialect& dialect, std::string* error) {
  const auto type = dialect.column_type(c.type);
  if (!valid_database_name(c.name) || !type) {
    fail(error, "column " + c.name + ": bad name or type");
    return std::nullopt;
  }
  std::string definition = quoted_backend_name(c.name) + " " + *type;
  // A primary key column refuses nulls even when its definition allows them.
  if (!c.nulls_ok || primary_key) definition += " NOT NULL";
  // A key compared without trailing blanks gets no constraint here, as that would compare the
  // stored value; create_table makes an index for it afterwards.
  if (primary_key && !indexed_primary_key(c)) definition += dialect.key_constraint(*type);
  return definition;
}

std::optional<std::string> backend_create_text(const TableDefinition& t, const SqlDialect& dialect,
                                               std::string* error) {
  std::string sql = "CREATE TABLE " + quoted_backend_name(t.name) + " (";
  for (const TableColumn& c : t.columns) {
    // A composite column has no storage of its own in the backend; it exists only as catalog rows
    // naming its components.
    if (!c.components.empty()) continue;
    // The key is matched through name_key, the same way create_table finds its number, so both
    // settle on the same column.
    const auto definition =
        backend_column_definition(c, name_key(c.name) == name_key(t.primary_key), dialect, error);
    if (!definition) return std::nullopt;
    // An opening parenthesis at the end means no column has been written yet. The loop's position
    // would not tell, since composites are skipped.
    sql += (sql.back() == '(' ? "" : ", ") + *definition;
  }
  const std::string row_identifier = dialect.row_identifier_definition();
  if (!row_identifier.empty()) sql += ", " + row_identifier;
  return sql + ")";
}

std::string backend_name(const std::string& name) {
  std::string out(name);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string quoted_backend_name(const std::string& name) { return sql_identifier(backend_name(name)); }

// Returns the new table's id. Steps already taken are not undone when a later one fails, so the
// caller needs a transaction to roll back. The order matters: the key index and the triggers are
// asked for by table id, after the catalog rows they concern are written.
std::optional<std::uint32_t> create_table(store::Connection* db, const TableDefinition& t, std::string* error) {
  // Table and column names follow the identifier rule of database files.
  if (!valid_database_name(t.name) || t.columns.empty()) {
    fail(error, "table " + t.name + ": bad name or no columns");
    return std::nullopt;
  }
  const auto owner = owner_id(db, t.owner);
  const auto id = next_object_id(db, OK_TABLE);
  const auto create_text = backend_create_text(t, dialect_of(*db), error);
  // When only the create text is absent, backend_create_text has already left the message.
  if (!owner || !id || !create_text) {
    if (!owner) fail(error, "table " + t.name + ": unknown owner " + t.owner);
    else if (!id) fail(error, "no free table id");
    return std::nullopt;
  }
  if (!db->execute(create_text->c_str(), error) || !add_object(db, OK_TABLE, *id, *owner, t.name, error))
    return std::nullopt;
  // Zero stands for a key column not found, so a primary key column must have a number above zero.
  std::uint16_t key_column = 0;
  bool key_indexed = false;
  for (const TableColumn& c : t.columns) {
    const auto number = static_cast<std::int64_t>(c.number);
    if (name_key(c.name) == name_key(t.primary_key)) {
      key_column = static_cast<std::uint16_t>(number);
      key_indexed = indexed_primary_key(c);
    }
    // Domain 0 means no domain and is stored as NULL; read_relation turns it back into 0.
    auto s = db->prepare(
        "INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word, nulls_ok,"
        " domain_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, NULLIF(?8, 0))");
    s->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{*id}).bind(3, number).bind(4, c.name);
    s->bind(5, name_key(c.name)).bind(6, std::int64_t{c.type}).bind(7, std::int64_t{c.nulls_ok});
    s->bind(8, std::int64_t{c.domain});
    if (!step_done(db, *s, error)) return std::nullopt;
    // Positions count from 0 and keep the order of the components. Plain columns have none and
    // write nothing here.
    for (std::size_t i = 0; i < c.components.size(); ++i) {
      auto m = db->prepare(
          "INSERT INTO catalog_column_components(object_kind, object_id, number, position, component)"
          " VALUES(?1, ?2, ?3, ?4, ?5)");
      m->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{*id}).bind(3, number);
      m->bind(4, static_cast<std::int64_t>(i)).bind(5, std::int64_t{c.components[i]});
      if (!step_done(db, *m, error)) return std::nullopt;
    }
  }
  if (!t.primary_key.empty()) {
    const auto key_id = next_object_id(db, OK_KEY);
    // By now all columns have been seen, so a zero means the named key matched none of them.
    if (key_column == 0 || !key_id) {
      fail(error, "table " + t.name + ": primary key " + t.primary_key + " is not one of its columns");
      return std::nullopt;
    }
    // The key's name comes from the table's: orders gets "pk_orders". The backend index below
    // takes the same name, which ties the two together.
    if (!add_object(db, OK_KEY, *key_id, *owner, "pk_" + t.name, error)) return std::nullopt;
    auto k = db->prepare("INSERT INTO catalog_keys(id, table_id, kind, column_number) VALUES(?1, ?2, ?3, ?4)");
    k->bind(1, std::int64_t{*key_id}).bind(2, std::int64_t{*id}).bind(3, std::int64_t{brenvox::kKeyPrimary});
    if (!step_done(db, k->bind(4, std::int64_t{key_column}), error)) return std::nullopt;
    if (key_indexed &&
        !create_primary_key_index(db, "pk_" + t.name, *id, key_column, error))
      return std::nullopt;
  }
  // A column may belong to a domain that has a rule, and such a rule needs triggers on this table
  // too. This comes last, when the column rows carry their domain ids.
  if (!refresh_domain_rule_triggers(db, *id, error)) return std::nullopt;
  return id;
}

std::optional<CatalogTable> read_table(store::Connection* db, std::uint32_t id) {
  return read_relation(db, brenvox::wire::make_object_key(OK_TABLE, id));
}

// Serves tables and views alike, since both keep their columns in the same catalog table; a key of
// another kind gives nullopt, as does an unknown id.
std::optional<CatalogTable> read_relation(store::Connection* db, brenvox::wire::ObjectKey key) {
  const std::int64_t kind = brenvox::wire::key_kind(key), id = brenvox::wire::key_id(key);
  if (kind != OK_TABLE && kind != brenvox::wire::OK_VIEW) return std::nullopt;
  auto o = db->prepare("SELECT name FROM catalog_objects WHERE kind = ?1 AND id = ?2");
  if (o->bind(1, kind).bind(2, id).step() != store::Step::row) return std::nullopt;
  CatalogTable t;
  t.id = static_cast<std::uint32_t>(id);
  t.name = o->text(0);
  t.backend_name = backend_name(t.name);
  // Composite columns are left out by number: 255 is read, 256 is not. The order by number makes
  // the result follow the columns' numbering.
  auto c = db->prepare(
      "SELECT number, name, type_word, nulls_ok, COALESCE(domain_id, 0) FROM catalog_columns "
      "WHERE object_kind = ?1 AND object_id = ?2 AND number < ?3 ORDER BY number");
  c->bind(1, kind).bind(2, id).bind(3, kFirstComposite);
  while (c->step() == store::Step::row)
    t.columns.push_back({static_cast<std::uint16_t>(c->number(0)),
                         c->text(1),
                         static_cast<brenvox::TypeWord>(c->number(2)),
                         c->number(3) != 0,
                         static_cast<std::uint32_t>(c->number(4)),
                         {}});
  return t;
}

void TableCache::revalidate(store::Connection* db) {
  const std::int64_t version = db->data_version();
  // Equal versions keep the cache, so 5 after 5 changes nothing while 6 after 5 empties it. A
  // negative version empties it each time, even if the last one was the same.
  changed_ = version != data_version_ || version < 0;
  if (changed_) clear();
  data_version_ = version;
}

const CatalogTable* TableCache::find(store::Connection* db, std::uint32_t id) {
  return find_relation(db, brenvox::wire::make_object_key(OK_TABLE, id));
}

// The pointer leads into the cache and is good only until the next clear. A relation that is not
// found is not remembered, so a later call asks the catalog again.
const CatalogTable* TableCache::find_relation(store::Connection* db, brenvox::wire::ObjectKey key) {
  if (auto it = tables_.find(key); it != tables_.end()) return &it->second;
  auto table = read_relation(db, key);
  if (!table) return nullptr;
  return &tables_.emplace(key, std::move(*table)).first->second;
}

// Returns a reference into the cache, to be used before the next clear. The result is kept even
// when the table has no defaults, which saves asking again.
const std::map<std::uint16_t, ColumnDefault>& TableCache::defaults(store::Connection* db, std::uint32_t table_id) {
  if (auto it = defaults_.find(table_id); it != defaults_.end()) return it->second;
  return defaults_.emplace(table_id, column_defaults(db, table_id)).first->second;
}

// An empty name is cached too, so a table without the rule is read once. Null means the catalog
// could not be read; that is not cached, and callers must keep it apart from the empty name.
const std::string* TableCache::row_owner_column(store::Connection* db, std::uint32_t table_id) {
  if (auto it = row_owner_columns_.find(table_id); it != row_owner_columns_.end()) return &it->second;
  std::string column;
  if (!read_row_owner_column(db, table_id, &column, nullptr)) return nullptr;
  return &row_owner_columns_.emplace(table_id, std::move(column)).first->second;
}

// Everything is emptied at once, so nothing derived before a change is used beside definitions
// read after it. Pointers and references handed out earlier end here.
void TableCache::clear() {
  tables_.clear();
  defaults_.clear();
  row_owner_columns_.clear();
  insert_plans_.reset();
  kept_translations_.reset();
}

}  // namespace dataserver::catalog
