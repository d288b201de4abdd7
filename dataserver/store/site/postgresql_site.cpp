// A PostgreSQL database as a site. The server catalog also lists the DAL
// databases with their server numbers, which its identity column hands out
// once each.
#include "dataserver/store/site/postgresql_site.h"

#include "dataserver/store/postgresql/backend_connection.h"
#include "dataserver/store/postgresql/identifiers.h"

namespace dataserver::store {
namespace {

// User names compare without regard to case, through a collation that
// ignores it (names are letters, digits and a few signs).
constexpr const char* kPostgresqlCatalogSchema =
    "CREATE COLLATION \"dal$nocase\" (provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
    "CREATE TABLE server_settings(name text PRIMARY KEY, value text NOT NULL);"
    "CREATE TABLE users("
    "  name text COLLATE \"dal$nocase\" PRIMARY KEY,"
    "  password_hash text NOT NULL,"
    "  dba integer NOT NULL,"
    "  creator text NOT NULL,"
    "  abort_time bigint NOT NULL);"
    "CREATE TABLE databases(name text PRIMARY KEY, number integer GENERATED ALWAYS AS IDENTITY UNIQUE);";

// Passes null through, so it can wrap an open call directly and leave the check to the caller.
std::unique_ptr<Connection> waiting_for_locks(std::unique_ptr<Connection> db) {
  if (db) db->set_lock_wait(kSiteLockWaitMs);
  return db;
}

// Holds only the connection info. The methods open connections of their own as they need them, so
// they share no session or transaction with each other.
class PostgresqlSite final : public Site {
 public:
  explicit PostgresqlSite(std::string conninfo) : conninfo_(std::move(conninfo)) {}

  std::unique_ptr<CatalogStore> create_catalog(const std::string& zone, std::string* error) const override {
    auto db = waiting_for_locks(postgresql::create_server_catalog(conninfo_, error));
    if (!db) return nullptr;
    auto catalog = CatalogStore::create(std::move(db), kPostgresqlCatalogSchema, zone, error);
    // The connection may arrive with a transaction already begun; commit_transaction also succeeds
    // when there is none. On failure the catalog, and its connection with it, is dropped.
    if (!catalog || !catalog->commit_transaction(error)) return nullptr;
    return catalog;
  }

  std::unique_ptr<CatalogStore> open_catalog(std::string* error) const override {
    auto db = waiting_for_locks(postgresql::open_server_catalog(conninfo_, error));
    return db ? CatalogStore::open(std::move(db)) : nullptr;
  }

  // Names come in the order their numbers were given out. The list is also empty when the catalog
  // cannot be opened.
  std::vector<std::string> database_names() const override {
    std::vector<std::string> names;
    auto db = waiting_for_locks(postgresql::open_server_catalog(conninfo_, nullptr));
    if (!db) return names;
    auto list = db->prepare("SELECT name FROM databases ORDER BY number");
    while (list->step() == Step::row) names.push_back(list->text(0));
    return names;
  }

  CreateDatabase create_database(const std::string& name, const InitialiseDatabase& initialise,
                                 std::string* error) const override;

  // The access asked for makes no difference here. The site's lock wait is left unset, as it is
  // meant for the site's own work and not for a client's statements.
  std::unique_ptr<Connection> open_database(const std::string& name, Access, std::string* error) const override {
    return postgresql::open_database(conninfo_, name, error);
  }

  bool remove_outside_data(std::string* error) const override;

 private:
  // Removes a database whose filling failed.
  static void remove_database(Connection& server, const std::string& name, const std::string& schema);

  std::string conninfo_;
};

CreateDatabase PostgresqlSite::create_database(const std::string& name, const InitialiseDatabase& initialise,
                                               std::string* error) const {
  const auto schema = postgresql::quoted_identifier(name);
  if (!schema) return CreateDatabase::bad_name;
  // Strips the surrounding quotes: for "Sales" the quoted form is "sales" with its quotes, 7
  // characters, and the 5 from position 1 are the key. The list stores this bare form, while DDL
  // needs the quoted one.
  const std::string key = schema->substr(1, schema->size() - 2);  // the name in lower case
  auto server = waiting_for_locks(postgresql::open_server_catalog(conninfo_, error));
  if (!server || !server->begin_write(error)) return CreateDatabase::failed;
  // The list's key makes two creators of one name meet there.
  auto add = server->prepare("INSERT INTO databases(name) VALUES (?) RETURNING number");
  // A second creator of the same name waits here for the first one's transaction, then gets a
  // duplicate key if that committed. A number taken by a creation that fails is not handed out
  // again: if 7 is lost, the next database gets 8.
  const Step added = add->bind(1, key).step();
  const std::int64_t number = added == Step::row ? add->number(0) : 0;
  // Read directly after the step, before another call on the connection can replace the error.
  const bool duplicate = added == Step::error && server->last_error_kind() == ErrorKind::duplicate_key;
  add.reset();
  // The list entry and the schema commit together, so neither is seen without the other. A
  // duplicate is told by the return value alone, without a message.
  if (added != Step::row || !server->execute("CREATE SCHEMA " + *schema, error) || !server->commit(error)) {
    if (added == Step::error && !duplicate) *error = server->last_error();
    server->rollback(nullptr);
    return duplicate ? CreateDatabase::exists : CreateDatabase::failed;
  }
  // A second connection sees the schema only once it is committed, so the filling lies outside the
  // first transaction and a failure has to be undone by remove_database.
  auto db = waiting_for_locks(postgresql::open_database(conninfo_, key, error));
  if (!db || !initialise(db.get(), static_cast<std::uint32_t>(number), error) ) {
    if (db && error->empty()) *error = db->last_error();
    // Closed before the removal: locks its session still holds on the new tables would block DROP
    // SCHEMA. Its last error has to be fetched before this.
    db.reset();
    remove_database(*server, key, *schema);
    return CreateDatabase::failed;
  }
  return CreateDatabase::created;
}

// Takes the name twice, bare for the list and quoted for the DDL. Its own errors are not reported,
// so the message of the failed filling stays the one the caller sees.
void PostgresqlSite::remove_database(Connection& server, const std::string& name, const std::string& schema) {
  if (!server.begin_write(nullptr)) return;
  auto forget = server.prepare("DELETE FROM databases WHERE name = ?");
  const bool forgotten = forget->bind(1, name).step() == Step::done;
  forget.reset();
  // Both deletions commit or neither does, so a listed name keeps its schema.
  if (forgotten && server.execute("DROP SCHEMA " + schema + " CASCADE", nullptr)) server.commit(nullptr);
  else server.rollback(nullptr);
}

// One transaction drops every database's schema and then the catalog's,
// which lists them: a failure leaves the site whole.
bool PostgresqlSite::remove_outside_data(std::string* error) const {
  // Read before the catalog goes, over a connection of its own that is closed again by the time
  // the drops begin.
  const std::vector<std::string> names = database_names();
  auto server = waiting_for_locks(postgresql::open_server_catalog(conninfo_, error));
  if (!server || !server->begin_write(error)) return false;
  for (const std::string& name : names) {
    const auto schema = postgresql::quoted_identifier(name);
    // IF EXISTS lets the removal go on when a listed database has already lost its schema.
    if (!schema || !server->execute("DROP SCHEMA IF EXISTS " + *schema + " CASCADE", error)) {
      if (!schema) *error = "not a valid database name: " + name;
      server->rollback(nullptr);
      return false;
    }
  }
  const std::string catalog = "\"" + std::string(postgresql::kServerCatalogSchema) + "\"";
  if (!server->execute("DROP SCHEMA " + catalog + " CASCADE", error) || !server->commit(error)) {
    server->rollback(nullptr);
    return false;
  }
  return true;
}

}  // namespace

// Does not connect yet; wrong connection info shows at the first method that opens a connection.
std::unique_ptr<Site> postgresql_site(std::string conninfo) {
  return std::make_unique<PostgresqlSite>(std::move(conninfo));
}

}  // namespace dataserver::store
