// The catalog tables and their creation.
#include "dataserver/catalog/dictionary_schema.h"

#include "dataserver/store/backend.h"
#include "engine/base/names.h"

namespace dataserver::catalog {
namespace {

// Object kinds are the dictionary's kind bits (1 table, 2 view, 4 domain,
// 8 default, 16 rule, 32 key, 64 index, 128 variable); ids count within a
// kind. A grant's column 0 is the whole object; its word is the privilege
// word the client checks (flags in bits 20-31).
constexpr const char* kSchema =
    "CREATE TABLE catalog_settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE catalog_users("
    "  id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
    "  dba INTEGER NOT NULL DEFAULT 0, resource INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);"
    "CREATE TABLE catalog_group_members("
    "  group_id INTEGER NOT NULL REFERENCES catalog_groups(id),"
    "  user_id INTEGER NOT NULL REFERENCES catalog_users(id), PRIMARY KEY(group_id, user_id));"
    "CREATE TABLE catalog_objects("
    "  kind INTEGER NOT NULL, id INTEGER NOT NULL, owner_id INTEGER NOT NULL REFERENCES catalog_users(id),"
    "  name TEXT NOT NULL, name_key TEXT NOT NULL,"
    "  PRIMARY KEY(kind, id), UNIQUE(owner_id, name_key));"
    "CREATE TABLE catalog_columns("
    "  object_kind INTEGER NOT NULL, object_id INTEGER NOT NULL, number INTEGER NOT NULL,"
    "  name TEXT NOT NULL, name_key TEXT NOT NULL, type_word INTEGER NOT NULL,"
    "  domain_id INTEGER, nulls_ok INTEGER NOT NULL DEFAULT 1,"
    "  source INTEGER,"  // a view column's source word
    "  PRIMARY KEY(object_kind, object_id, number), UNIQUE(object_kind, object_id, name_key));"
    "CREATE TABLE catalog_column_components("
    "  object_kind INTEGER NOT NULL, object_id INTEGER NOT NULL, number INTEGER NOT NULL,"
    "  position INTEGER NOT NULL, component INTEGER NOT NULL,"
    "  PRIMARY KEY(object_kind, object_id, number, position));"
    "CREATE TABLE catalog_views("
    "  id INTEGER PRIMARY KEY, query BLOB NOT NULL, text TEXT NOT NULL,"
    "  check_option INTEGER NOT NULL DEFAULT 0, result_field INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_domains("
    "  id INTEGER PRIMARY KEY, is_primary INTEGER NOT NULL DEFAULT 0, orderable INTEGER NOT NULL DEFAULT 1,"
    "  calculable INTEGER NOT NULL DEFAULT 1, collation_id INTEGER);"
    "CREATE TABLE catalog_domain_components("
    "  domain_id INTEGER NOT NULL, position INTEGER NOT NULL, type_word INTEGER NOT NULL,"
    "  component_domain_id INTEGER, nulls_ok INTEGER NOT NULL DEFAULT 1, PRIMARY KEY(domain_id, position));"
    "CREATE TABLE catalog_defaults("
    "  id INTEGER PRIMARY KEY, owner_kind INTEGER NOT NULL, owner_id INTEGER NOT NULL,"
    "  column_number INTEGER NOT NULL DEFAULT 0, kind INTEGER NOT NULL,"
    "  counter_id INTEGER, value BLOB, value_null INTEGER NOT NULL DEFAULT 0, text TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE catalog_rules("
    "  id INTEGER PRIMARY KEY, owner_kind INTEGER NOT NULL, owner_id INTEGER NOT NULL, check_text TEXT NOT NULL,"
    "  condition_sql TEXT);"  // a domain rule's condition over its value
    "CREATE TABLE catalog_keys("
    "  id INTEGER PRIMARY KEY, table_id INTEGER NOT NULL, kind INTEGER NOT NULL, column_number INTEGER NOT NULL,"
    "  delete_action INTEGER NOT NULL DEFAULT 0, update_action INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_key_references("
    "  key_id INTEGER NOT NULL, position INTEGER NOT NULL, table_id INTEGER NOT NULL,"
    "  PRIMARY KEY(key_id, position));"
    "CREATE TABLE catalog_indexes("
    "  id INTEGER PRIMARY KEY, table_id INTEGER NOT NULL, domain_id INTEGER,"
    "  suppress_zero INTEGER NOT NULL DEFAULT 0, suppress_null INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_index_columns("
    "  index_id INTEGER NOT NULL, position INTEGER NOT NULL, column_number INTEGER NOT NULL,"
    "  PRIMARY KEY(index_id, position));"
    "CREATE TABLE catalog_variables("
    "  id INTEGER PRIMARY KEY, class TEXT NOT NULL CHECK(class IN ('Usr', 'Cnt', 'Seq')),"
    "  type_word INTEGER NOT NULL, value BLOB, value_null INTEGER NOT NULL DEFAULT 1,"
    "  text TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE catalog_grants("
    "  grantee_id INTEGER NOT NULL, grantee_is_group INTEGER NOT NULL DEFAULT 0,"
    "  object_kind INTEGER NOT NULL, object_id INTEGER NOT NULL, column_number INTEGER NOT NULL DEFAULT 0,"
    "  word INTEGER NOT NULL,"
    "  PRIMARY KEY(grantee_is_group, grantee_id, object_kind, object_id, column_number));"
    "CREATE TABLE catalog_comments("
    "  object_kind INTEGER NOT NULL, object_id INTEGER NOT NULL, column_number INTEGER NOT NULL DEFAULT 0,"
    "  remark TEXT NOT NULL, PRIMARY KEY(object_kind, object_id, column_number));";

bool run(store::Connection* db, const char* sql, std::string* error) { return db->execute(sql, error); }

bool add_user(store::Connection* db, std::int64_t id, const std::string& name, bool dba, std::string* error) {
  auto put = db->prepare("INSERT INTO catalog_users(id, name, name_key, dba, resource) VALUES(?1, ?2, ?3, ?4, ?4)");
  if (put->bind(1, id).bind(2, name).bind(3, name_key(name)).bind(4, std::int64_t{dba}).step() == store::Step::done)
    return true;
  if (error) *error = db->last_error();
  return false;
}

bool put_setting(store::Connection* db, const char* name, const std::string& value, std::string* error) {
  auto put = db->prepare("INSERT INTO catalog_settings(name, value) VALUES(?1, ?2)");
  if (put->bind(1, name).bind(2, value).step() == store::Step::done) return true;
  if (error) *error = db->last_error();
  return false;
}

}  // namespace

std::string name_key(const std::string& name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(brenvox::upper_byte(static_cast<unsigned char>(c)));
  return key;
}

bool create_dictionary_catalog(store::Connection* db, std::uint32_t database_number, const std::string& database_name,
                               const std::string& creator, std::string* error) {
  if (!run(db, "BEGIN", error)) return false;
  const bool made = run(db, kSchema, error) &&
                    put_setting(db, "database_number", std::to_string(database_number), error) &&
                    put_setting(db, "database_name", database_name, error) &&
                    add_user(db, kSystemUserId, kSystemUserName, true, error) &&
                    (name_key(creator) == name_key(kSystemUserName) || add_user(db, kSystemUserId + 1, creator, true, error));
  std::string ignored;
  if (!made) {
    run(db, "ROLLBACK", &ignored);
    return false;
  }
  return run(db, "COMMIT", error);
}

CreateDatabase create_catalogued_database(const std::string& data_dir, const std::string& database_name,
                                          const std::string& creator, std::string* error) {
  const auto make_catalog = [&](store::Connection* db, std::uint32_t number, std::string* why) {
    return create_dictionary_catalog(db, number, database_name, creator, why);
  };
  return create_database_file(data_dir, database_name, make_catalog, error);
}

}  // namespace dataserver::catalog
