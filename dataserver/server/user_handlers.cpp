// Users, groups and grants of a database, changed on request.
#include "dataserver/server/user_handlers.h"

#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/catalog_users.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/database_access.h"
#include "dataserver/accounts/password_hash.h"
#include "dataserver/accounts/password_rules.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/site/catalog_store.h"
#include "engine/base/error_codes.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/user_requests.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
namespace ur = user_request;
using catalog::Grantee;
using Outcome = DefinitionOutcome;
using Refusal = std::optional<DefinitionOutcome>;

// The kind that key_kind yields for a table; object_privileges accepts column lists for this kind
// alone.
constexpr std::uint32_t kTableKind = 1;

Outcome refused(brenvox::ErrorCode code, const std::string& reason, brenvox::ErrorCode code2 = 0) {
  return definition_refused(code, reason, code2);
}
Outcome malformed() { return refused(brenvox::err::kIncorrectStatementSyntax, "malformed request"); }
Outcome dba_required() { return refused(brenvox::err::kCommandPrivilege, "not an administrator", brenvox::err::kDbaRequired); }
// What a connection whose password is past its validity gets for anything
// but renewing it, as every other kind of request it may not make.
Outcome password_expired_refusal() {
  return refused(brenvox::err::kCommandPrivilege, "password expired", brenvox::err::kInvalidPassword);
}
// A failed catalog step, with the backend's message.
Outcome failed(const std::string& error) { return refused(brenvox::err::kResourcesUnavailable, error); }

// Compares the catalog's keys of the names, not their spelling. Checks for reserved names, for
// oneself and for repeats in a request go through here, so that they agree with how the catalog
// tells names apart.
bool same_name(const std::string& a, const std::string& b) { return catalog::name_key(a) == catalog::name_key(b); }
store::Connection* db_of(const DefinitionRequest& r) { return r.database.db(); }

// A zero-terminated text of at most width - 1 characters; none when the
// field has no terminator.
std::optional<std::string> text_field(const DefinitionRequest& r, std::size_t at, std::size_t width) {
  // The whole field must lie inside the record before strnlen may look at up to width bytes of it.
  if (!r.has(at + width)) return std::nullopt;
  const auto* start = reinterpret_cast<const char*>(r.statement.record.data() + at);
  const std::size_t length = strnlen(start, width);
  // No zero byte was found within the field. With a width of 4, "abc" and its terminator give
  // "abc", while "abcd" gives nothing.
  if (length == width) return std::nullopt;
  return std::string(start, length);
}

// ---- ADD USER and ALTER USER ----

struct UserOptions {
  // May be empty in an ALTER USER request, where it stands for the requesting user;
  // add_user_change refuses an empty name.
  std::string name;
  // An option without a value was not given: an existing login keeps what it has, and a new one
  // gets the default.
  std::optional<std::string> creator;
  std::optional<std::string> password;
  std::optional<std::uint32_t> abort_time;
};

// Reads and checks one UserEntry's given options.
Refusal read_user_entry(const DefinitionRequest& r, std::size_t at, UserOptions* out) {
  auto name = text_field(r, at + ur::kEntryName, ur::kNameBytes);
  if (!name) return malformed();
  out->name = *name;
  // Each option has a flag ahead of its value. The value of an option that is not flagged is not
  // looked at, so whatever bytes lie there cannot make the request fail.
  if (r.u8(at + ur::kEntryCreatorGiven)) {
    auto creator = text_field(r, at + ur::kEntryCreator, ur::kNameBytes);
    if (!creator) return malformed();
    if (same_name(*creator, ur::kSystemName)) return refused(brenvox::err::kCreatorReserved, "creator System");
    out->creator = *creator;
  }
  if (r.u8(at + ur::kEntryPasswordGiven)) {
    // The width is the longest password plus its terminator. As read_user_entries has already
    // checked the record's length, a missing result here means an unterminated field, which is
    // answered as too long instead of malformed.
    auto password = text_field(r, at + ur::kEntryPassword, ur::kPasswordMax + 1);
    if (!password) return refused(brenvox::err::kPasswordTooLong, "password too long");
    // An empty password would let anyone in under this name.
    if (password->empty()) return refused(brenvox::err::kUserParameterExpected, "empty password");
    out->password = std::move(*password);
  }
  if (r.u8(at + ur::kEntryAbortGiven)) {
    const std::uint32_t seconds = r.u32(at + ur::kEntryAbortTime);
    if (seconds < ur::kMinAbortTime) return refused(brenvox::err::kAbortTimeRange, "abort time below the least");
    out->abort_time = seconds;
  }
  return std::nullopt;
}

Refusal read_user_entries(const DefinitionRequest& r, std::vector<UserOptions>* out) {
  const std::size_t count = r.u16(ur::kCountAt);
  // The space for all entries is checked before the vector grows, so a count larger than the
  // record can hold is refused without allocating for it.
  if (count == 0 || !r.has(ur::fixed_bytes(ur::kEntriesAt, count, ur::kUserEntryBytes))) return malformed();
  // Sized once up front: read_user_entry fills the slots through pointers, which stay valid
  // because the vector does not grow in the loop.
  out->resize(count);
  for (std::size_t i = 0; i < count; ++i)
    if (auto refusal = read_user_entry(r, ur::kEntriesAt + i * ur::kUserEntryBytes, &(*out)[i])) return refusal;
  return std::nullopt;
}

// The options a login keeps besides its password.
bool store_login_options(CatalogStore& logins, const UserOptions& u, std::string* error) {
  // An option that was not given counts as success. The chain stops at the first failure, so the
  // error text belongs to the step that failed.
  return (!u.creator || logins.set_creator(u.name, *u.creator, error)) &&
         (!u.abort_time || logins.set_abort_time(u.name, *u.abort_time, error));
}

// A password that breaks the site's rules is refused.
Refusal check_password_rules(const std::optional<PasswordRules>& rules, const std::string& password) {
  // No stored rules means nothing to check; the general limits on length were applied when the
  // entry was read.
  if (!rules) return std::nullopt;
  if (std::string why = password_rule_broken(*rules, password); !why.empty())
    return refused(brenvox::err::kInvalidPassword, why);
  return std::nullopt;
}

// Under rules, the day a password is set starts its validity.
bool note_password_set(CatalogStore& logins, const std::optional<PasswordRules>& rules, const std::string& name,
                       std::string* error) {
  // Without rules nothing is written and the call succeeds. Such a login has no set day, and its
  // validity is later counted from the day the rules began.
  return !rules || logins.note_password_set(name, password_day_today(), error);
}

// A new login gets the entry's password and options; an existing one
// (checked before to match the entry's password) keeps its password, so
// that adding a user never replaces the password of an account.
bool add_login(CatalogStore& logins, const std::optional<PasswordRules>& rules, const UserOptions& u,
               std::string* error) {
  if (logins.find_user(u.name)) return store_login_options(logins, u, error);
  // The password is present because add_user_change refuses an entry without one before any login
  // is added.
  auto hash = hash_password(*u.password);
  if (!hash) return *error = "cannot hash a password", false;
  // A new login is not a server administrator, even when a database administrator adds it; that
  // right is given separately, through server_administrators.
  const UserRecord record{u.name, *hash, false, u.creator.value_or(kDefaultCreator),
                          u.abort_time.value_or(kDefaultAbortTime)};
  // The day is noted after the login exists, and not at all when adding it failed.
  return logins.add_user(record, error) && note_password_set(logins, rules, u.name, error);
}

Refusal check_new_name(const std::string& name, brenvox::ErrorCode exists) {
  // Tested before check_user_name, which refuses these names too but would lead to a syntax error.
  // This way the client gets the caller's own code, that of an existing user or an existing group.
  if (same_name(name, ur::kSystemName) || same_name(name, ur::kPublicName)) return refused(exists, name + " is reserved");
  if (std::string why = check_user_name(name); !why.empty()) return refused(brenvox::err::kIncorrectStatementSyntax, why);
  return std::nullopt;
}

// ---- name lists ----

Refusal read_names(const DefinitionRequest& r, std::size_t count_at, std::size_t first, std::vector<std::string>* out) {
  // The callers pass where the count and the first name lie, since the requests place their lists
  // differently. Names follow each other at steps of kNameBytes. An empty list is malformed, so
  // callers can rely on at least one name; repeated names are passed on as they come.
  const std::size_t count = r.u16(count_at);
  if (count == 0 || !r.has(ur::fixed_bytes(first, count, ur::kNameBytes))) return malformed();
  for (std::size_t i = 0; i < count; ++i) {
    auto name = text_field(r, first + i * ur::kNameBytes, ur::kNameBytes);
    if (!name) return malformed();
    out->push_back(std::move(*name));
  }
  return std::nullopt;
}

// ---- GRANT and REVOKE ----

Refusal find_grantee(const DefinitionRequest& r, const std::string& name, Grantee* out) {
  // Public is matched before the catalog is asked. After it users come before groups, so a name
  // that belongs to both means the user. The second member of a Grantee tells a group from a user,
  // as their ids are looked up separately.
  if (same_name(name, ur::kPublicName)) return *out = catalog::kPublicGrantee, std::nullopt;
  if (auto user = catalog::find_member(db_of(r), name)) return *out = {user->id, false}, std::nullopt;
  if (auto group = catalog::find_group(db_of(r), name)) return *out = {*group, true}, std::nullopt;
  return refused(brenvox::err::kUnknownUser, "no user or group " + name);
}

// A key combines kind and id, and the row must match on both. Anything but a row counts as absent,
// including a step that failed.
bool object_exists(store::Connection* db, ObjectKey key) {
  auto s = db->prepare("SELECT 1 FROM catalog_objects WHERE kind = ?1 AND id = ?2");
  return s->bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).step() == store::Step::row;
}

bool column_exists(store::Connection* db, ObjectKey key, std::uint16_t column) {
  auto s = db->prepare("SELECT 1 FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2 AND number = ?3");
  s->bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).bind(3, std::int64_t{column});
  return s->step() == store::Step::row;
}

// SA, the server administrator's right, belongs to a login of the server,
// not to a database's user: only a server administrator gives or takes
// it. Nobody takes it from themselves, so the server always keeps one.
Outcome server_administrators(DefinitionRequest& r, bool grant, const std::vector<std::string>& grantees) {
  // The right is judged by the login in the server catalog, not by r.user.dba, which describes the
  // user's standing in this database. A database administrator without a server administrator's
  // login is therefore refused.
  CatalogStore& logins = r.connection.backend();
  const std::string& self = r.connection.user();
  const auto acting = logins.find_user(self);
  if (!acting || !acting->dba)
    return refused(brenvox::err::kCommandPrivilege, "not a server administrator", brenvox::err::kSaRequired);
  if (grant && r.u16(ur::kGrantOptionAt)) return refused(brenvox::err::kCommandGrantOption, "grant option on SA");
  // All names are checked before the first login changes, so an unknown name at the end of the
  // list does not leave the earlier ones already changed.
  for (const std::string& name : grantees) {
    if (same_name(name, ur::kSystemName)) return refused(brenvox::err::kSystemUserFixed, "the system user");
    if (!logins.find_user(name)) return refused(brenvox::err::kUnknownUser, "no login " + name);
    if (!grant && same_name(name, self))
      return refused(brenvox::err::kCommandPrivilege, "SA taken from oneself", brenvox::err::kSaRequired);
  }
  for (const std::string& name : grantees) {
    std::string error;
    if (!logins.set_dba(name, grant, &error)) return failed(error);
  }
  return {};
}

Outcome command_privileges(DefinitionRequest& r, bool grant, const std::vector<std::string>& grantees) {
  // Comes before the database check because SA has its own requirement: a server administrator
  // need not be an administrator of this database. When SA is flagged, the other command rights in
  // the request are not looked at.
  if (r.u8(ur::kPrivilegesAt + ur::kCommandSa)) return server_administrators(r, grant, grantees);
  if (!r.user.dba) return dba_required();
  if (grant && r.u16(ur::kGrantOptionAt)) return refused(brenvox::err::kCommandGrantOption, "grant option on a command right");
  const bool dba = r.u8(ur::kPrivilegesAt + ur::kCommandDba) != 0;
  const bool resource = r.u8(ur::kPrivilegesAt + ur::kCommandResource) != 0;
  // At least one of the two rights must be named, or there would be nothing to give or take.
  if (!dba && !resource) return malformed();
  for (const std::string& name : grantees) {
    // Command rights go to users: the name of a group is not looked up and ends as an unknown
    // user.
    auto user = catalog::find_member(db_of(r), name);
    if (!user) return refused(brenvox::err::kUnknownUser, "no user " + name);
    if (user->id == catalog::kSystemUserId) return refused(brenvox::err::kSystemUserFixed, "the system user");
    // DBA carries RESOURCE; taking RESOURCE away leaves DBA as it is.
    const bool new_dba = grant ? user->dba || dba : user->dba && !dba;
    // Granting DBA to a user with neither right sets both. Revoking DBA from that user then clears
    // DBA and keeps RESOURCE, while revoking RESOURCE instead leaves DBA set without it.
    const bool new_resource = grant ? user->resource || resource || dba : user->resource && !resource;
    std::string error;
    if (!catalog::set_command_privileges(db_of(r), user->id, new_dba, new_resource, &error)) return failed(error);
  }
  return {};
}

Outcome object_privileges(DefinitionRequest& r, bool grant, const std::vector<std::string>& grantees) {
  const ObjectKey key = r.u32(ur::kObjectAt);
  // Bits outside the object privileges are dropped, so a request holding nothing else ends as
  // malformed below.
  const std::uint32_t bits = r.u32(ur::kPrivilegesAt) & ur::kObjectPrivileges;
  const std::vector<std::uint16_t>& columns = r.statement.privilege_columns;
  if (bits == 0) return malformed();
  if (!object_exists(db_of(r), key)) return refused(brenvox::err::kUnknownObject, "no object " + std::to_string(key));
  if (!columns.empty() && key_kind(key) != kTableKind) return refused(brenvox::err::kNoColumnPrivileges, "not a table");
  std::vector<std::uint16_t> targets = columns;
  // Column 0 stands for the object as a whole. With it in the list, the loops below handle both
  // forms alike, and the lookup of a column is skipped for it.
  if (targets.empty()) targets.push_back(0);
  // Giving or taking a right takes its grant option (an owner and an
  // administrator hold every one).
  for (std::uint16_t column : targets) {
    if (column != 0 && !column_exists(db_of(r), key, column)) return refused(brenvox::err::kUnknownObject, "no such column");
    // Zero means the requesting user holds the grant option for all the requested rights on this
    // target. Otherwise the word packs the two codes of the answer, which are split below, and it
    // also helps to name the subject of the error.
    const ErrorWord missing = r.database.missing_right(r.connection.user(), key, column, ur::grant_options_of(bits));
    if (missing != 0) {
      Outcome o = refused(status_code(missing), "grant option missing", status_high(missing));
      o.subject = privilege_subject(r.database, missing, key, column);
      return o;
    }
  }
  const bool with_option = grant && r.u16(ur::kGrantOptionAt) != 0;
  // A grant adds the grant options when they were asked for. A revoke takes them in any case, so
  // that nobody keeps the power to pass on a right they have lost.
  const std::uint32_t word = grant ? bits | (with_option ? ur::grant_options_of(bits) : 0)
                                   : bits | ur::grant_options_of(bits);
  for (const std::string& name : grantees) {
    Grantee grantee;
    if (auto refusal = find_grantee(r, name, &grantee)) return *refusal;
    // Rights are stored per grantee and target: two grantees and three columns make six calls. The
    // targets were all checked above, before any of these changes, while each grantee is looked up
    // just before its own.
    for (std::uint16_t column : targets) {
      std::string error;
      const bool ok = grant ? catalog::grant_rights(db_of(r), grantee, key, column, word, &error)
                            : catalog::revoke_rights(db_of(r), grantee, key, column, word, &error);
      if (!ok) return failed(error);
    }
  }
  return {};
}

}  // namespace

// Adding a user touches two places: the member in this database and the login in the server
// catalog. The first loop checks the entries, the second adds the members and the third adds or
// updates the logins, so a request refused by a check has changed neither place.
Outcome add_user_change(DefinitionRequest& r) {
  if (!r.user.dba) return dba_required();
  std::vector<UserOptions> users;
  if (auto refusal = read_user_entries(r, &users)) return *refusal;
  CatalogStore& logins = r.connection.backend();
  // Read once for the request, so that the passwords are checked and their set days noted under
  // the same rules.
  const std::optional<PasswordRules> rules = logins.password_rules();
  for (std::size_t i = 0; i < users.size(); ++i) {
    const UserOptions& u = users[i];
    if (auto refusal = check_new_name(u.name, brenvox::err::kUserExists)) return *refusal;
    if (!u.password) return refused(brenvox::err::kUserParameterExpected, "no password");
    if (catalog::find_member(db_of(r), u.name)) return refused(brenvox::err::kUserExists, u.name + " is a user");
    // Nothing has been added yet, so the catalog cannot show a name that occurs twice in this
    // request. Comparing with the earlier entries is enough to find each pair: the third is
    // compared with the first and second.
    for (std::size_t j = 0; j < i; ++j)
      if (same_name(u.name, users[j].name)) return refused(brenvox::err::kUserExists, u.name + " named twice");
    // An existing login joins only with its own password.
    const auto login = logins.find_user(u.name);
    if (login && !password_matches(*u.password, &login->password_hash))
      return refused(brenvox::err::kInvalidPassword, "not the password of login " + u.name);
    // The rules apply to a new password. An existing login keeps the one it has, so it can join
    // this database even when its password was set before the rules.
    if (!login)
      if (auto refusal = check_password_rules(rules, *u.password)) return *refusal;
  }
  std::string error;
  for (const UserOptions& u : users)
    if (!catalog::add_member(db_of(r), u.name, &error)) return failed(error);
  // Logins last, once nothing else can refuse the request.
  for (const UserOptions& u : users)
    if (!add_login(logins, rules, u, &error)) return failed(error);
  return {};
}

// ALTER USER serves administrators changing others and users changing their own password. The
// first loop decides for each entry whether the requester may make the change and the second
// stores it. Options change in the server's login, although the user must also be a member of this
// database.
Outcome alter_user_change(DefinitionRequest& r) {
  std::vector<UserOptions> users;
  if (auto refusal = read_user_entries(r, &users)) return *refusal;
  const std::string& self = r.connection.user();
  CatalogStore& logins = r.connection.backend();
  // May be empty, which is why the checks below test it before reading dba; an absent login then
  // counts as one without the server's right.
  const auto acting_login = logins.find_user(self);
  const std::optional<PasswordRules> rules = logins.password_rules();
  bool renews_own_password = false;
  // Every entry is checked before any is applied.
  for (UserOptions& u : users) {
    // The name is filled in within the entry itself, so the loop that stores the changes sees it
    // too.
    if (u.name.empty()) u.name = self;
    if (same_name(u.name, ur::kSystemName)) return refused(brenvox::err::kSystemUserFixed, "the system user");
    // The one kind of change that needs no administrator. An entry naming oneself with both a
    // password and an abort time does not qualify, and an expired connection is refused for it.
    const bool own_password_only = same_name(u.name, self) && !u.creator && !u.abort_time;
    // Tested before the administrator's right, so that an administrator with an expired password
    // also has to renew it before changing anything else.
    if (!own_password_only && r.connection.password_expired()) return password_expired_refusal();
    if (!own_password_only && !r.user.dba) return dba_required();
    if (u.password)
      if (auto refusal = check_password_rules(rules, *u.password)) return *refusal;
    // Some logins have a password that just a server administrator may set; for them neither being
    // the user nor being this database's administrator is enough.
    if (u.password && logins.password_fixed(u.name) && !(acting_login && acting_login->dba))
      return refused(brenvox::err::kCommandPrivilege, "a password only a server administrator sets",
                     brenvox::err::kSaRequired);
    // Merely remembered here: a later entry may still be refused, and then no password has
    // changed.
    if (own_password_only && u.password) renews_own_password = true;
    if (!catalog::find_member(db_of(r), u.name)) return refused(brenvox::err::kUnknownUser, "no user " + u.name);
    const auto login = logins.find_user(u.name);
    if (!login) return refused(brenvox::err::kUnknownUser, "no login " + u.name);
    // A database's administrator does not reach the server's own.
    if (login->dba && !same_name(u.name, self) && !(acting_login && acting_login->dba))
      return refused(brenvox::err::kCommandPrivilege, "a server administrator", brenvox::err::kSaRequired);
  }
  for (const UserOptions& u : users) {
    std::string error;
    std::optional<std::string> hash;
    // The assignment inside the condition leaves hash empty when no password was given, and the
    // steps below use that to skip the password.
    if (u.password && !(hash = hash_password(*u.password))) return failed("cannot hash a password");
    if ((hash && !logins.set_password_hash(u.name, *hash, &error)) || !store_login_options(logins, u, &error))
      return failed(error);
    // The new validity starts only once the new hash is stored; a failure before this point leaves
    // the old day in place.
    if (hash && !note_password_set(logins, rules, u.name, &error)) return failed(error);
  }
  // Told to the connection after all entries are stored, since each failure above returns first.
  if (renews_own_password) r.connection.password_renewed();
  return {};
}

// Takes the users out of this database; their logins in the server catalog stay, and so does their
// access to other databases. Each name is checked and removed before the next is looked at.
Outcome remove_user_change(DefinitionRequest& r) {
  if (!r.user.dba) return dba_required();
  std::vector<std::string> names;
  if (auto refusal = read_names(r, ur::kCountAt, ur::kEntriesAt, &names)) return *refusal;
  for (const std::string& name : names) {
    const auto user = catalog::find_member(db_of(r), name);
    if (!user) return refused(brenvox::err::kUnknownUser, "no user " + name);
    // Compared by id, so the spelling of the name in the request does not matter.
    if (user->id == catalog::kSystemUserId || user->id == r.user.id)
      return refused(brenvox::err::kRemoveSystemOrSelf, "the system user or oneself");
    // Must precede the removal, which would leave the objects with an owner who is no longer a
    // member.
    if (catalog::member_owns_objects(db_of(r), user->id)) return refused(brenvox::err::kUserOwnsObjects, name + " owns objects");
    std::string error;
    if (!catalog::remove_member(db_of(r), user->id, &error)) return failed(error);
  }
  return {};
}

Outcome group_membership_change(DefinitionRequest& r) {
  if (!r.user.dba) return dba_required();
  // Two kinds of request share this handler; any kind other than kAddToGroup is treated as leaving
  // the group.
  const bool add = r.u8(kRequestKindOffset) == brenvox::op::kAddToGroup;
  std::vector<std::string> names;
  if (auto refusal = read_names(r, ur::kMemberCountAt, ur::kMembersAt, &names)) return *refusal;
  const auto group_name = text_field(r, ur::kGroupAt, ur::kNameBytes);
  if (!group_name) return malformed();
  // Every user belongs to Public and stays in it.
  if (same_name(*group_name, ur::kPublicName))
    return add ? refused(brenvox::err::kAlreadyMember, "everyone is in Public") : refused(brenvox::err::kDropPublic, "leaving Public");
  const auto group = catalog::find_group(db_of(r), *group_name);
  if (!group) return refused(brenvox::err::kUnknownGroup, "no group " + *group_name);
  for (const std::string& name : names) {
    const auto user = catalog::find_member(db_of(r), name);
    if (!user) return refused(brenvox::err::kUnknownUser, "no user " + name);
    // Asked anew for each name, after the earlier changes. A user named twice in one request to
    // join is therefore refused the second time as already a member.
    const bool member = catalog::is_group_member(db_of(r), *group, user->id);
    if (add && member) return refused(brenvox::err::kAlreadyMember, name + " is a member");
    if (!add && !member) return refused(brenvox::err::kUnknownUser, name + " is not a member");
    std::string error;
    const bool ok = add ? catalog::add_group_member(db_of(r), *group, user->id, &error)
                        : catalog::remove_group_member(db_of(r), *group, user->id, &error);
    if (!ok) return failed(error);
  }
  return {};
}

// Groups are created one by one, so a name that occurs twice is found by find_group the second
// time. That is why no comparison within the list is needed here, unlike in add_user_change, which
// checks all entries before adding any.
Outcome create_group_change(DefinitionRequest& r) {
  if (!r.user.dba) return dba_required();
  std::vector<std::string> names;
  if (auto refusal = read_names(r, ur::kCountAt, ur::kEntriesAt, &names)) return *refusal;
  for (const std::string& name : names) {
    if (auto refusal = check_new_name(name, brenvox::err::kGroupExists)) return *refusal;
    if (catalog::find_group(db_of(r), name)) return refused(brenvox::err::kGroupExists, "group " + name + " exists");
    std::string error;
    if (!catalog::create_group(db_of(r), name, &error)) return failed(error);
  }
  return {};
}

Outcome drop_group_change(DefinitionRequest& r) {
  if (!r.user.dba) return dba_required();
  std::vector<std::string> names;
  if (auto refusal = read_names(r, ur::kCountAt, ur::kEntriesAt, &names)) return *refusal;
  for (const std::string& name : names) {
    // Public is refused by name before the lookup, so the answer does not depend on whether the
    // catalog stores it as a group.
    if (same_name(name, ur::kPublicName)) return refused(brenvox::err::kDropPublic, "dropping Public");
    // Looked up after the earlier drops of the same request, so a group named twice is unknown the
    // second time.
    const auto group = catalog::find_group(db_of(r), name);
    if (!group) return refused(brenvox::err::kUnknownGroup, "no group " + name);
    std::string error;
    if (!catalog::drop_group(db_of(r), *group, &error)) return failed(error);
  }
  return {};
}

Outcome privilege_change(DefinitionRequest& r) {
  // The fixed part must be there up to the grantee list, as the kind, the object form and the
  // privileges are read from it, here and in the functions called below.
  if (!r.has(ur::kGranteesAt)) return malformed();
  const bool grant = r.u8(kRequestKindOffset) == brenvox::op::kGrant;
  std::vector<std::string> grantees;
  if (auto refusal = read_names(r, ur::kGranteeCountAt, ur::kGranteesAt, &grantees)) return *refusal;
  // An object form of zero means rights to commands, and any other value means rights to an
  // object. The same privileges field is then read as one byte per right in the first case and as
  // a word of bits in the second.
  if (r.u16(ur::kObjectFormAt) == 0) return command_privileges(r, grant, grantees);
  return object_privileges(r, grant, grantees);
}

}  // namespace dataserver
