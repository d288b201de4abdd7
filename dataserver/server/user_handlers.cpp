// Users, groups and grants of a database, changed on request.
#include "dataserver/server/user_handlers.h"

#include <string.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/catalog_users.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/password_hash.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_requests.h"
#include "dataserver/server/user_admin.h"
#include "dataserver/store/sqlite/catalog_store.h"
#include "dataserver/store/sqlite/sqlite_statement.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/user_errors.h"
#include "engine/wire/user_requests.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
namespace ur = user_request;
namespace uc = user_code;
using catalog::DatabaseMember;
using catalog::Grantee;

constexpr WireCode kIncorrectSyntax = -10101;
constexpr WireCode kUnknownDatabase = -12040;
constexpr WireCode kUnknownObject = -12034;
constexpr std::uint32_t kTableKind = 1;

// The request record as the client laid it out, transport area included,
// so that its fields read at the offsets they were written at.
class Record {
 public:
  Record(const ServerConnection& c, std::span<const std::uint8_t> message) : order_(c.client_order()) {
    bytes_.assign(kMessageTransportBytes, 0);
    bytes_.insert(bytes_.end(), message.begin(), message.end());
  }
  Record(const ServerConnection& c, std::vector<std::uint8_t> bytes) : order_(c.client_order()), bytes_(std::move(bytes)) {}

  bool has(std::size_t end) const { return end <= bytes_.size(); }
  std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t u16(std::size_t at) const { return load_u16(&bytes_[at], order_); }
  std::uint32_t u32(std::size_t at) const { return load_u32(&bytes_[at], order_); }
  // A zero-terminated text of at most width - 1 characters; none when the
  // field has no terminator.
  std::optional<std::string> text(std::size_t at, std::size_t width) const {
    const auto* start = reinterpret_cast<const char*>(&bytes_[at]);
    const std::size_t length = strnlen(start, width);
    if (length == width) return std::nullopt;
    return std::string(start, length);
  }
  std::optional<std::string> name(std::size_t at) const { return text(at, ur::kNameBytes); }

 private:
  ByteOrder order_;
  std::vector<std::uint8_t> bytes_;
};

bool same_name(const std::string& a, const std::string& b) { return catalog::name_key(a) == catalog::name_key(b); }

Reply dba_required() { return error_reply(uc::kCommandPrivilege, uc::kDbaRequired); }

// One request's work on its database: the file, and the acting user's
// standing in it.
struct Change {
  explicit Change(ServerConnection& connection) : c(connection) {}
  ServerConnection& c;
  DatabaseHandle* database = nullptr;
  DatabaseMember actor;
  sqlite3* db() const { return database->db(); }
};

using Refusal = std::optional<Reply>;

Refusal start(ServerConnection& c, std::uint32_t number, bool needs_dba, Change* out) {
  out->database = c.databases().handle(number);
  if (!out->database) return error_reply(kUnknownDatabase);
  // Users and rights change outside any user transaction, so that a later
  // ROLLBACK cannot leave the catalog and the logins disagreeing.
  if (c.backend().in_transaction()) return error_reply(uc::kInsideTransaction);
  auto actor = catalog::find_member(out->db(), c.user());
  if (!actor || (needs_dba && !actor->dba)) return dba_required();
  out->actor = *actor;
  return std::nullopt;
}

Reply backend_failure(Change& change, const std::string& error) {
  change.c.server().log("connection %u: users: %s", change.c.id(), error.c_str());
  return error_reply(code::kResourcesUnavailable);
}

// Runs the work in one transaction of the database file: all of it or
// nothing. The work answers a refusal, or none to commit.
Reply in_transaction(Change& change, const std::function<Refusal(std::string* error)>& work) {
  std::string error;
  if (!sqlite::exec_sql(change.db(), "BEGIN IMMEDIATE", &error)) return backend_failure(change, error);
  Refusal refused = work(&error);
  if (!refused && !error.empty()) refused = backend_failure(change, error);
  if (!refused && !sqlite::exec_sql(change.db(), "COMMIT", &error)) refused = backend_failure(change, error);
  if (refused) {
    std::string ignored;
    sqlite::exec_sql(change.db(), "ROLLBACK", &ignored);
    return *refused;
  }
  change.database->forget_catalog();
  return done_reply(false);
}

// A failed catalog step: the message is in *error, which in_transaction
// turns into the reply.
Refusal step(bool ok) { return ok ? std::nullopt : Refusal(Reply{}); }

// ---- ADD USER and ALTER USER ----

struct UserOptions {
  std::string name;
  std::optional<std::string> creator;
  std::optional<std::string> password;
  std::optional<std::uint32_t> abort_time;
};

// Reads and checks one UserEntry's given options.
Refusal read_user_entry(const Record& r, std::size_t at, UserOptions* out) {
  auto name = r.name(at + ur::kEntryName);
  if (!name) return error_reply(kIncorrectSyntax);
  out->name = *name;
  if (r.u8(at + ur::kEntryCreatorGiven)) {
    auto creator = r.name(at + ur::kEntryCreator);
    if (!creator) return error_reply(kIncorrectSyntax);
    if (same_name(*creator, ur::kSystemName)) return error_reply(uc::kCreatorReserved);
    out->creator = *creator;
  }
  if (r.u8(at + ur::kEntryPasswordGiven)) {
    auto password = r.text(at + ur::kEntryPassword, ur::kPasswordMax + 1);
    if (!password) return error_reply(uc::kPasswordTooLong);
    // An empty password would let anyone in under this name.
    if (password->empty()) return error_reply(uc::kUserParameterExpected);
    out->password = std::move(*password);
  }
  if (r.u8(at + ur::kEntryAbortGiven)) {
    const std::uint32_t seconds = r.u32(at + ur::kEntryAbortTime);
    if (seconds < ur::kMinAbortTime) return error_reply(uc::kAbortTimeRange);
    out->abort_time = seconds;
  }
  return std::nullopt;
}

Refusal read_user_entries(const Record& r, std::vector<UserOptions>* out) {
  if (!r.has(ur::kEntriesAt)) return error_reply(kIncorrectSyntax);
  const std::size_t count = r.u16(ur::kCountAt);
  if (count == 0 || !r.has(ur::fixed_bytes(ur::kEntriesAt, count, ur::kUserEntryBytes))) return error_reply(kIncorrectSyntax);
  out->resize(count);
  for (std::size_t i = 0; i < count; ++i)
    if (auto refused = read_user_entry(r, ur::kEntriesAt + i * ur::kUserEntryBytes, &(*out)[i])) return refused;
  return std::nullopt;
}

// The options a login keeps besides its password.
bool store_login_options(CatalogStore& logins, const UserOptions& u, std::string* error) {
  return (!u.creator || logins.set_creator(u.name, *u.creator, error)) &&
         (!u.abort_time || logins.set_abort_time(u.name, *u.abort_time, error));
}

// A new login gets the entry's password and options; an existing one
// (checked to match the entry's password) keeps its password, so that
// adding a user never replaces the password of an account.
Refusal add_login(Change& change, const UserOptions& u, std::string* error) {
  CatalogStore& logins = change.c.backend();
  if (logins.find_user(u.name)) return step(store_login_options(logins, u, error));
  auto hash = hash_password(*u.password);
  if (!hash) return step(false);
  const UserRecord record{u.name, *hash, false, u.creator.value_or(ur::kDefaultCreator),
                          u.abort_time.value_or(ur::kDefaultAbortTime)};
  return step(logins.add_user(record, error));
}

Refusal check_new_name(const std::string& name, WireCode exists) {
  if (same_name(name, ur::kSystemName) || same_name(name, ur::kPublicName)) return error_reply(exists);
  if (!check_user_name(name).empty()) return error_reply(kIncorrectSyntax);
  return std::nullopt;
}

// ---- names lists ----

Refusal read_names(const Record& r, std::size_t count_at, std::size_t first, std::vector<std::string>* out) {
  if (!r.has(first)) return error_reply(kIncorrectSyntax);
  const std::size_t count = r.u16(count_at);
  if (count == 0 || !r.has(ur::fixed_bytes(first, count, ur::kNameBytes))) return error_reply(kIncorrectSyntax);
  for (std::size_t i = 0; i < count; ++i) {
    auto name = r.name(first + i * ur::kNameBytes);
    if (!name) return error_reply(kIncorrectSyntax);
    out->push_back(std::move(*name));
  }
  return std::nullopt;
}

// ---- GRANT and REVOKE ----

Refusal find_grantee(Change& change, const std::string& name, Grantee* out) {
  if (same_name(name, ur::kPublicName)) return *out = catalog::kPublicGrantee, std::nullopt;
  if (auto user = catalog::find_member(change.db(), name)) return *out = {user->id, false}, std::nullopt;
  if (auto group = catalog::find_group(change.db(), name)) return *out = {*group, true}, std::nullopt;
  return error_reply(uc::kUnknownUser);
}

bool object_exists(sqlite3* db, ObjectKey key) {
  sqlite::Statement s(db, "SELECT 1 FROM catalog_objects WHERE kind = ?1 AND id = ?2");
  return s.bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).step() == SQLITE_ROW;
}

bool column_exists(sqlite3* db, ObjectKey key, std::uint16_t column) {
  sqlite::Statement s(db, "SELECT 1 FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2 AND number = ?3");
  s.bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).bind(3, std::int64_t{column});
  return s.step() == SQLITE_ROW;
}

Reply command_privileges(Change& change, const Record& r, bool grant, const std::vector<std::string>& grantees) {
  if (!change.actor.dba) return dba_required();
  if (grant && r.u16(ur::kGrantOptionAt)) return error_reply(uc::kCommandGrantOption);
  // The server-wide administrator is the server's own setting, not a
  // database's.
  if (r.u8(ur::kPrivilegesAt + ur::kCommandSa)) return error_reply(code::kNotImplemented);
  const bool dba = r.u8(ur::kPrivilegesAt + ur::kCommandDba) != 0;
  const bool resource = r.u8(ur::kPrivilegesAt + ur::kCommandResource) != 0;
  if (!dba && !resource) return error_reply(kIncorrectSyntax);
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const std::string& name : grantees) {
      auto user = catalog::find_member(change.db(), name);
      if (!user) return error_reply(uc::kUnknownUser);
      if (user->id == catalog::kSystemUserId) return error_reply(uc::kSystemUserFixed);
      // DBA carries RESOURCE; taking RESOURCE away leaves DBA as it is.
      bool new_dba = user->dba, new_resource = user->resource;
      if (grant) {
        new_dba = new_dba || dba;
        new_resource = new_resource || resource || dba;
      } else {
        new_dba = new_dba && !dba;
        new_resource = new_resource && !resource;
      }
      if (auto r2 = step(catalog::set_command_privileges(change.db(), user->id, new_dba, new_resource, error)))
        return r2;
    }
    return std::nullopt;
  });
}

Reply object_privileges(Change& change, const Record& r, bool grant, const std::vector<std::string>& grantees,
                        const std::vector<std::uint16_t>& columns) {
  const ObjectKey key = r.u32(ur::kObjectAt);
  const std::uint32_t bits = r.u32(ur::kPrivilegesAt) & ur::kObjectPrivileges;
  if (bits == 0) return error_reply(kIncorrectSyntax);
  if (!object_exists(change.db(), key)) return error_reply(kUnknownObject);
  if (!columns.empty() && key_kind(key) != kTableKind) return error_reply(uc::kNoColumnPrivileges);
  std::vector<std::uint16_t> targets = columns;
  if (targets.empty()) targets.push_back(0);
  // Giving or taking a right takes its grant option (an owner and an
  // administrator hold every one).
  for (std::uint16_t column : targets) {
    if (column != 0 && !column_exists(change.db(), key, column)) return error_reply(kUnknownObject);
    if (auto refused = privilege_refusal(change.c.user(), *change.database, key, column, ur::grant_options_of(bits)))
      return *refused;
  }
  const bool with_option = grant && r.u16(ur::kGrantOptionAt) != 0;
  const std::uint32_t word = grant ? bits | (with_option ? ur::grant_options_of(bits) : 0)
                                   : bits | ur::grant_options_of(bits);
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const std::string& name : grantees) {
      Grantee grantee;
      if (auto refused = find_grantee(change, name, &grantee)) return refused;
      for (std::uint16_t column : targets) {
        const bool ok = grant ? catalog::grant_rights(change.db(), grantee, key, column, word, error)
                              : catalog::revoke_rights(change.db(), grantee, key, column, word, error);
        if (auto failed = step(ok)) return failed;
      }
    }
    return std::nullopt;
  });
}

}  // namespace

Reply handle_add_user(ServerConnection& c, std::span<const std::uint8_t> message) {
  const Record r(c, message);
  std::vector<UserOptions> users;
  if (auto refused = read_user_entries(r, &users)) return *refused;
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), true, &change)) return *refused;
  for (const UserOptions& u : users) {
    if (auto refused = check_new_name(u.name, uc::kUserExists)) return *refused;
    if (!u.password) return error_reply(uc::kUserParameterExpected);
  }
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (catalog::find_member(change.db(), users[i].name)) return error_reply(uc::kUserExists);
    for (std::size_t j = 0; j < i; ++j)
      if (same_name(users[i].name, users[j].name)) return error_reply(uc::kUserExists);
    // An existing login joins only with its own password.
    const auto login = c.backend().find_user(users[i].name);
    if (login && !password_matches(*users[i].password, &login->password_hash)) return error_reply(uc::kInvalidPassword);
  }
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const UserOptions& u : users)
      if (auto failed = step(catalog::add_member(change.db(), u.name, error))) return failed;
    // Logins last, once nothing else can refuse the request.
    for (const UserOptions& u : users)
      if (auto failed = add_login(change, u, error)) return failed;
    return std::nullopt;
  });
}

Reply handle_alter_user(ServerConnection& c, std::span<const std::uint8_t> message) {
  const Record r(c, message);
  std::vector<UserOptions> users;
  if (auto refused = read_user_entries(r, &users)) return *refused;
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), false, &change)) return *refused;
  CatalogStore& logins = c.backend();
  const auto acting_login = logins.find_user(c.user());
  // Every entry is checked before any is applied.
  for (UserOptions& u : users) {
    if (u.name.empty()) u.name = c.user();
    if (same_name(u.name, ur::kSystemName)) return error_reply(uc::kSystemUserFixed);
    const bool own_password_only = same_name(u.name, c.user()) && !u.creator && !u.abort_time;
    if (!own_password_only && !change.actor.dba) return dba_required();
    if (!catalog::find_member(change.db(), u.name)) return error_reply(uc::kUnknownUser);
    const auto login = logins.find_user(u.name);
    if (!login) return error_reply(uc::kUnknownUser);
    // A database's administrator does not reach the server's own.
    if (login->dba && !same_name(u.name, c.user()) && !(acting_login && acting_login->dba))
      return error_reply(uc::kCommandPrivilege, uc::kSaRequired);
  }
  for (const UserOptions& u : users) {
    std::string error;
    std::optional<std::string> hash;
    if (u.password && !(hash = hash_password(*u.password))) return backend_failure(change, "cannot hash a password");
    if ((hash && !logins.set_password_hash(u.name, *hash, &error)) || !store_login_options(logins, u, &error))
      return backend_failure(change, error);
  }
  return done_reply(false);
}

Reply handle_remove_user(ServerConnection& c, std::span<const std::uint8_t> message) {
  const Record r(c, message);
  std::vector<std::string> names;
  if (auto refused = read_names(r, ur::kCountAt, ur::kEntriesAt, &names)) return *refused;
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), true, &change)) return *refused;
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const std::string& name : names) {
      const auto user = catalog::find_member(change.db(), name);
      if (!user) return error_reply(uc::kUnknownUser);
      if (user->id == catalog::kSystemUserId || user->id == change.actor.id) return error_reply(uc::kRemoveSystemOrSelf);
      if (catalog::member_owns_objects(change.db(), user->id)) return error_reply(uc::kUserOwnsObjects);
      if (auto failed = step(catalog::remove_member(change.db(), user->id, error))) return failed;
    }
    return std::nullopt;
  });
}

Reply handle_group_membership(ServerConnection& c, std::span<const std::uint8_t> message) {
  const Record r(c, message);
  const bool add = r.has(kRequestKindOffset + 1) && r.u8(kRequestKindOffset) == brenvox::op::kAddToGroup;
  std::vector<std::string> names;
  if (auto refused = read_names(r, ur::kMemberCountAt, ur::kMembersAt, &names)) return *refused;
  const auto group_name = r.name(ur::kGroupAt);
  if (!group_name) return error_reply(kIncorrectSyntax);
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), true, &change)) return *refused;
  // Every user belongs to Public and stays in it.
  if (same_name(*group_name, ur::kPublicName)) return error_reply(add ? uc::kAlreadyMember : uc::kDropPublic);
  const auto group = catalog::find_group(change.db(), *group_name);
  if (!group) return error_reply(uc::kUnknownGroup);
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const std::string& name : names) {
      const auto user = catalog::find_member(change.db(), name);
      if (!user) return error_reply(uc::kUnknownUser);
      const bool member = catalog::is_group_member(change.db(), *group, user->id);
      if (add && member) return error_reply(uc::kAlreadyMember);
      if (!add && !member) return error_reply(uc::kUnknownUser);
      const bool ok = add ? catalog::add_group_member(change.db(), *group, user->id, error)
                          : catalog::remove_group_member(change.db(), *group, user->id, error);
      if (auto failed = step(ok)) return failed;
    }
    return std::nullopt;
  });
}

Reply handle_create_group(ServerConnection& c, std::span<const std::uint8_t> message) {
  const Record r(c, message);
  std::vector<std::string> names;
  if (auto refused = read_names(r, ur::kCountAt, ur::kEntriesAt, &names)) return *refused;
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), true, &change)) return *refused;
  for (const std::string& name : names)
    if (auto refused = check_new_name(name, uc::kGroupExists)) return *refused;
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const std::string& name : names) {
      if (catalog::find_group(change.db(), name)) return error_reply(uc::kGroupExists);
      if (auto failed = step(catalog::create_group(change.db(), name, error))) return failed;
    }
    return std::nullopt;
  });
}

Reply handle_drop_group(ServerConnection& c, std::span<const std::uint8_t> message) {
  const Record r(c, message);
  std::vector<std::string> names;
  if (auto refused = read_names(r, ur::kCountAt, ur::kEntriesAt, &names)) return *refused;
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), true, &change)) return *refused;
  return in_transaction(change, [&](std::string* error) -> Refusal {
    for (const std::string& name : names) {
      if (same_name(name, ur::kPublicName)) return error_reply(uc::kDropPublic);
      const auto group = catalog::find_group(change.db(), name);
      if (!group) return error_reply(uc::kUnknownGroup);
      if (auto failed = step(catalog::drop_group(change.db(), *group, error))) return failed;
    }
    return std::nullopt;
  });
}

Reply handle_grant(ServerConnection& c, std::span<const std::uint8_t> message) {
  brenvox::StatementRecord statement;
  if (!read_statement_request(c, message, statement)) return error_reply(kIncorrectSyntax);
  auto* definition = std::get_if<brenvox::DataDefinitionStatement>(&statement);
  if (!definition) return error_reply(kIncorrectSyntax);
  const Record r(c, std::move(definition->record));
  if (!r.has(ur::kGranteesAt)) return error_reply(kIncorrectSyntax);
  const bool grant = r.u8(kRequestKindOffset) == brenvox::op::kGrant;
  std::vector<std::string> grantees;
  if (auto refused = read_names(r, ur::kGranteeCountAt, ur::kGranteesAt, &grantees)) return *refused;
  Change change(c);
  if (auto refused = start(c, r.u32(ur::kDatabaseAt), false, &change)) return *refused;
  if (r.u16(ur::kObjectFormAt) == 0) return command_privileges(change, r, grant, grantees);
  return object_privileges(change, r, grant, grantees, definition->privilege_columns);
}

}  // namespace dataserver
