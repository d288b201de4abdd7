// The catalog tables and their creation.
#include "dataserver/catalog/dictionary_schema.h"

#include <string_view>
#include <utility>
#include <vector>

#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/base/names.h"

namespace dataserver::catalog {
namespace {

// Object kinds are the dictionary's kind bits (1 table, 2 view, 4 domain,
// 8 default, 16 rule, 32 key, 64 index, 128 variable); ids count within a
// kind. A grant's column 0 is the whole object; its word is the privilege
// word the client checks (flags in bits 20-31).
constexpr const char* kSchema =
    "CREATE TABLE catalog_settings(name {text} PRIMARY KEY, value {text} NOT NULL);"
    "CREATE TABLE catalog_users("
    "  id {int} PRIMARY KEY, name {text} NOT NULL, name_key {text} NOT NULL UNIQUE,"
    "  dba {int} NOT NULL DEFAULT 0, resource {int} NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_groups(id {key}, name {text} NOT NULL, name_key {text} NOT NULL UNIQUE);"
    "CREATE TABLE catalog_group_members("
    "  group_id {int} NOT NULL REFERENCES catalog_groups(id),"
    "  user_id {int} NOT NULL REFERENCES catalog_users(id), PRIMARY KEY(group_id, user_id));"
    "CREATE TABLE catalog_objects("
    "  kind {int} NOT NULL, id {int} NOT NULL, owner_id {int} NOT NULL REFERENCES catalog_users(id),"
    "  name {text} NOT NULL, name_key {text} NOT NULL,"
    "  PRIMARY KEY(kind, id), UNIQUE(owner_id, name_key));"
    "CREATE TABLE catalog_columns("
    "  object_kind {int} NOT NULL, object_id {int} NOT NULL, number {int} NOT NULL,"
    "  name {text} NOT NULL, name_key {text} NOT NULL, type_word {int} NOT NULL,"
    "  domain_id {int}, nulls_ok {int} NOT NULL DEFAULT 1,"
    "  source {int},"  // a view column's source word
    "  PRIMARY KEY(object_kind, object_id, number), UNIQUE(object_kind, object_id, name_key));"
    "CREATE TABLE catalog_column_components("
    "  object_kind {int} NOT NULL, object_id {int} NOT NULL, number {int} NOT NULL,"
    "  position {int} NOT NULL, component {int} NOT NULL,"
    "  PRIMARY KEY(object_kind, object_id, number, position));"
    "CREATE TABLE catalog_views("
    "  id {int} PRIMARY KEY, query {bytes} NOT NULL, text {text} NOT NULL,"
    "  check_option {int} NOT NULL DEFAULT 0, result_field {int} NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_domains("
    "  id {int} PRIMARY KEY, is_primary {int} NOT NULL DEFAULT 0, orderable {int} NOT NULL DEFAULT 1,"
    "  calculable {int} NOT NULL DEFAULT 1, collation_id {int});"
    "CREATE TABLE catalog_domain_components("
    "  domain_id {int} NOT NULL, position {int} NOT NULL, type_word {int} NOT NULL,"
    "  component_domain_id {int}, nulls_ok {int} NOT NULL DEFAULT 1, PRIMARY KEY(domain_id, position));"
    "CREATE TABLE catalog_defaults("
    "  id {int} PRIMARY KEY, owner_kind {int} NOT NULL, owner_id {int} NOT NULL,"
    "  column_number {int} NOT NULL DEFAULT 0, kind {int} NOT NULL,"
    "  counter_id {int}, value {bytes}, value_null {int} NOT NULL DEFAULT 0, text {text} NOT NULL DEFAULT '');"
    "CREATE TABLE catalog_rules("
    "  id {int} PRIMARY KEY, owner_kind {int} NOT NULL, owner_id {int} NOT NULL, check_text {text} NOT NULL,"
    "  condition_sql {text});"  // the condition: a domain rule's over its value, a table rule's over its row
    "CREATE TABLE catalog_keys("
    "  id {int} PRIMARY KEY, table_id {int} NOT NULL, kind {int} NOT NULL, column_number {int} NOT NULL,"
    "  delete_action {int} NOT NULL DEFAULT 0, update_action {int} NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_key_references("
    "  key_id {int} NOT NULL, position {int} NOT NULL, table_id {int} NOT NULL,"
    "  PRIMARY KEY(key_id, position));"
    "CREATE TABLE catalog_indexes("
    "  id {int} PRIMARY KEY, table_id {int} NOT NULL, domain_id {int},"
    "  suppress_zero {int} NOT NULL DEFAULT 0, suppress_null {int} NOT NULL DEFAULT 0);"
    "CREATE TABLE catalog_index_columns("
    "  index_id {int} NOT NULL, position {int} NOT NULL, column_number {int} NOT NULL,"
    "  PRIMARY KEY(index_id, position));"
    "CREATE TABLE catalog_variables("
    "  id {int} PRIMARY KEY, class {text} NOT NULL CHECK(class IN ('Usr', 'Cnt', 'Seq')),"
    "  type_word {int} NOT NULL, value {bytes}, value_null {int} NOT NULL DEFAULT 1,"
    "  next_value {int},"  // a counter's next value
    "  text {text} NOT NULL DEFAULT '');"
    "CREATE TABLE catalog_grants("
    "  grantee_id {int} NOT NULL, grantee_is_group {int} NOT NULL DEFAULT 0,"
    "  object_kind {int} NOT NULL, object_id {int} NOT NULL, column_number {int} NOT NULL DEFAULT 0,"
    "  word {int} NOT NULL,"
    "  PRIMARY KEY(grantee_is_group, grantee_id, object_kind, object_id, column_number));"
    "CREATE TABLE catalog_comments("
    "  object_kind {int} NOT NULL, object_id {int} NOT NULL, column_number {int} NOT NULL DEFAULT 0,"
    "  remark {text} NOT NULL, PRIMARY KEY(object_kind, object_id, column_number));";

// The schema with each column type word ({int}, {text}, {bytes}, {key})
// and each table's options in the backend's spelling.
std::string schema_in(const SqlDialect& dialect) {
  // Pairs each placeholder in kSchema with the type the dialect is asked for. A new placeholder
  // needs a row here, or it reaches the database unreplaced. The braces keep a word like int from
  // matching inside ordinary names.
  constexpr std::pair<std::string_view, CatalogType> kWords[] = {{"{int}", CatalogType::integer},
                                                                 {"{text}", CatalogType::text},
                                                                 {"{bytes}", CatalogType::bytes},
                                                                 {"{key}", CatalogType::generated_key}};
  std::string sql(kSchema);
  // Each search starts again at the front and ends when the word no longer occurs. The dialect's
  // spelling of a type must therefore not contain the placeholder itself, or the loop would not
  // end.
  for (const auto& [word, type] : kWords)
    for (std::size_t at; (at = sql.find(word)) != std::string::npos;)
      sql.replace(at, word.size(), dialect.catalog_type(type));
  // Every statement of the schema is a CREATE TABLE ending at its ";".
  const std::string options = dialect.catalog_table_options();
  // The options go in just before the ";", and the search resumes behind it. With 7 characters of
  // options and a ";" at 100, that ";" moves to 107 and the next search starts at 108; without the
  // added length the same ";" would be found again. Empty options skip the loop.
  for (std::size_t at = 0; !options.empty() && (at = sql.find(';', at)) != std::string::npos;
       at += options.size() + 1)
    sql.insert(at, options);
  return sql;
}

// The names of the catalog's tables, as the schema creates them.
std::vector<std::string> catalog_tables() {
  // The blank at the end is part of the pattern, so the table name begins right after the match.
  constexpr std::string_view kCreate = "CREATE TABLE ";
  const std::string_view schema(kSchema);
  std::vector<std::string> tables;
  // Reads kSchema itself, not the dialect's version, so the names come out the same for each
  // backend, in order of creation. It relies on every CREATE TABLE in the text being followed
  // directly by a name and "(".
  for (std::size_t at = schema.find(kCreate); at != std::string_view::npos; at = schema.find(kCreate, at)) {
    // Moves past the match, both to reach the name and to let the next search advance. For the
    // first table, at goes from 0 to 13 and the "(" stands at 29, which gives the 16 characters of
    // catalog_settings.
    at += kCreate.size();
    tables.emplace_back(schema.substr(at, schema.find('(', at) - at));
  }
  return tables;
}

// The caller chooses the id, since the table does not generate one. A name that differs from an
// existing one only in case fails on the UNIQUE name_key.
bool add_user(store::Connection* db, std::int64_t id, const std::string& name, bool dba, std::string* error) {
  // ?4 is used twice, so dba and resource get the same value: an administrator also holds the
  // resource right, and a user added with dba false gets neither.
  auto put = db->prepare("INSERT INTO catalog_users(id, name, name_key, dba, resource) VALUES(?1, ?2, ?3, ?4, ?4)");
  if (put->bind(1, id).bind(2, name).bind(3, name_key(name)).bind(4, std::int64_t{dba}).step() == store::Step::done)
    return true;
  if (error) *error = db->last_error();
  return false;
}

// Inserts only: name is the primary key, so a setting that exists already makes this fail and is
// not overwritten.
bool put_setting(store::Connection* db, const char* name, const std::string& value, std::string* error) {
  auto put = db->prepare("INSERT INTO catalog_settings(name, value) VALUES(?1, ?2)");
  if (put->bind(1, name).bind(2, value).step() == store::Step::done) return true;
  if (error) *error = db->last_error();
  return false;
}

}  // namespace

// Works byte by byte and keeps the length, so "Orders" becomes "ORDERS". The keys are stored in
// the tables, so a change to this mapping would leave names in existing databases that can no
// longer be found.
std::string name_key(const std::string& name) {
  std::string key(name);
  // The cast to unsigned char comes first because char may be signed, and bytes above 127 would
  // otherwise arrive as negative numbers.
  for (char& c : key) c = static_cast<char>(brenvox::upper_byte(static_cast<unsigned char>(c)));
  return key;
}

// Begins and ends its own transaction, so the tables, settings and users appear together or not at
// all.
bool create_dictionary_catalog(store::Connection* db, std::uint32_t database_number, const std::string& database_name,
                               const std::string& creator, std::string* error) {
  // If no transaction could be started there is nothing to roll back, so this returns at once.
  if (!db->begin_write(error)) return false;
  const SqlDialect& dialect = dialect_of(*db);
  // The dialect may have a further statement text to run for these tables. It is built from their
  // names and executed after the schema has created them; an empty text is skipped.
  const std::string announced = dialect.announced_changes(catalog_tables());
  // The tables must come first, as the later steps write to the catalog. The system user gets id 1
  // and the creator id 2. A creator called "SYSTEM" has the same key as the system user, so no
  // second row is added; the insert would break the UNIQUE name_key.
  const bool made = db->execute(schema_in(dialect), error) &&
                    (announced.empty() || db->execute(announced, error)) &&
                    put_setting(db, "database_number", std::to_string(database_number), error) &&
                    put_setting(db, "database_name", database_name, error) &&
                    record_trimmed_varchar_indexes(db, error) &&
                    add_user(db, kSystemUserId, kSystemUserName, true, error) &&
                    (name_key(creator) == name_key(kSystemUserName) || add_user(db, kSystemUserId + 1, creator, true, error));
  // Takes the rollback's message, so that error still tells why the creation failed.
  std::string ignored;
  if (!made) {
    db->rollback(&ignored);
    return false;
  }
  // A failed commit is a failed creation too: the caller gets false and the commit's message.
  return db->commit(error);
}

CreateDatabase create_catalogued_database(const store::Site& site, const std::string& database_name,
                                          const std::string& creator, std::string* error) {
  // The site supplies the connection and the database number when it calls this. The lambda holds
  // references to the name and the creator, so it may be called only while this function is
  // running.
  const auto make_catalog = [&](store::Connection* db, std::uint32_t number, std::string* why) {
    return create_dictionary_catalog(db, number, database_name, creator, why);
  };
  return site.create_database(database_name, make_catalog, error);
}

}  // namespace dataserver::catalog
