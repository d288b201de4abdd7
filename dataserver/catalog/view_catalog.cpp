// Creating views: the backend view and the catalog rows.
#include "dataserver/catalog/view_catalog.h"

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/store/database_names.h"
#include "engine/wire/dictionary_layout.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/sql_quoting.h"

namespace dataserver::catalog {

using brenvox::wire::OK_VIEW;

// Keeps a backend view and its catalog rows in step. Creation checks the names and the column
// count, looks up the owner and a free id, and only then runs CREATE VIEW and adds the object row,
// the column rows and the catalog_views row. Dropping starts from the catalog, which gives the
// backend name, and then removes the backend view before the rows. Both return at the first
// failing step and undo nothing themselves, so the caller's transaction has to take back the steps
// already done.
std::optional<std::uint32_t> create_view(store::Connection* db, const ViewDefinition& v, std::string* error) {
  if (!valid_database_name(v.name) || v.columns.empty() || v.sources.size() != v.columns.size()) {
    catalog_failure(error, "view " + v.name + ": bad name or columns");
    return std::nullopt;
  }
  // Only validated identifiers and the translator's parameter-free query
  // enter the backend text.
  std::string sql = "CREATE VIEW " + quoted_backend_name(v.name) + " (";
  for (std::size_t i = 0; i < v.columns.size(); ++i) {
    if (!valid_database_name(v.columns[i].name)) {
      catalog_failure(error, "view column " + v.columns[i].name + ": bad name");
      return std::nullopt;
    }
    sql += (i ? ", " : "") + quoted_backend_name(v.columns[i].name);
  }
  sql += ") AS " + v.select_sql;
  const auto owner = owner_id(db, v.owner);
  const auto id = next_object_id(db, OK_VIEW);
  // Either lookup may have come back empty; when both did, the message names the unknown owner.
  if (!owner || !id) {
    catalog_failure(error, owner ? "no free view id" : "view " + v.name + ": unknown owner " + v.owner);
    return std::nullopt;
  }
  if (!db->execute(sql.c_str(), error) || !add_object(db, OK_VIEW, *id, *owner, v.name, error)) return std::nullopt;
  for (std::size_t i = 0; i < v.columns.size(); ++i) {
    const TableColumn& c = v.columns[i];
    auto s = db->prepare(
        "INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word,"
        " nulls_ok, source) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, ?7)");
    // Columns are numbered from 1, so index 0 is stored as number 1. Reading sources[i] relies on
    // the size check at the top, and nulls_ok is the literal 1 for every view column.
    s->bind(1, std::int64_t{OK_VIEW}).bind(2, std::int64_t{*id}).bind(3, static_cast<std::int64_t>(i + 1));
    s->bind(4, c.name).bind(5, name_key(c.name)).bind(6, std::int64_t{c.type}).bind(7, std::int64_t{v.sources[i]});
    if (!step_done(db, *s, error)) return std::nullopt;
  }
  auto s =
      db->prepare("INSERT INTO catalog_views(id, query, text, check_option, result_field) VALUES(?1, ?2, ?3, ?4, ?5)");
  s->bind(1, std::int64_t{*id}).bind_blob(2, v.query).bind(3, v.text).bind(4, std::int64_t{v.check_option});
  if (!step_done(db, s->bind(5, std::int64_t{v.result_field}), error)) return std::nullopt;
  return id;
}

bool drop_view(store::Connection* db, std::uint32_t id, std::string* error) {
  // Must run before the deletes: DROP VIEW needs the backend name that this catalog entry holds.
  const auto view = read_relation(db, brenvox::wire::make_object_key(OK_VIEW, id));
  if (!view) return catalog_failure(error, "no view " + std::to_string(id));
  const std::string sql = "DROP VIEW " + sql_identifier(view->backend_name);
  if (!db->execute(sql.c_str(), error)) return false;
  auto c = db->prepare("DELETE FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2");
  if (!step_done(db, c->bind(1, std::int64_t{OK_VIEW}).bind(2, std::int64_t{id}), error)) return false;
  auto v = db->prepare("DELETE FROM catalog_views WHERE id = ?1");
  if (!step_done(db, v->bind(1, std::int64_t{id}), error)) return false;
  return remove_object(db, brenvox::wire::make_object_key(OK_VIEW, id), error);
}

}  // namespace dataserver::catalog
