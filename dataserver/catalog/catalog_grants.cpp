// Grants read from catalog_grants and the server-side privilege check.
#include "dataserver/catalog/catalog_grants.h"

#include <map>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/backend.h"
#include "engine/wire/dictionary_writer.h"

namespace dataserver::catalog {

using namespace brenvox::wire;

// Stores privilege grants as bit words and answers whether a user may act on an object.
// read_user_rights finds the user, has read_user_grants merge the matching rows per object and
// column, and packs the result with write_privilege_block. user_privilege then decides from that
// block and an ObjectOwnership without touching the database, while check_user_privilege does the
// reading and the deciding in one call. grant_rights and revoke_rights change the same rows, so a
// UserRights read earlier does not show their effect. An empty optional means that a read failed,
// which callers must keep apart from a refusal.
bool read_user_grants(store::Connection* db, std::int64_t user_id, std::vector<DictGrant>* out, std::string* error) {
  // The join leaves out grants whose object has no catalog_objects row. Public grants match by ?2
  // alone, so no membership row is needed for them.
  auto s = db->prepare(
      "SELECT g.object_kind, g.object_id, g.column_number, g.word FROM catalog_grants g "
      "JOIN catalog_objects o ON o.kind = g.object_kind AND o.id = g.object_id "
      "WHERE (g.grantee_is_group = 0 AND g.grantee_id = ?1) OR (g.grantee_is_group = 1 AND "
      "g.grantee_id IN (SELECT group_id FROM catalog_group_members WHERE user_id = ?1)) "
      "OR (g.grantee_is_group = 1 AND g.grantee_id = ?2) "
      "ORDER BY g.object_kind, g.object_id, g.column_number");
  if (!s->ok()) {
    if (error) *error = db->last_error();
    return false;
  }
  s->bind(1, user_id).bind(2, kPublicGrantee.id);
  std::map<ObjectKey, DictGrant> grants;
  store::Step rc;
  while ((rc = s->step()) == store::Step::row) {
    const ObjectKey object =
        make_object_key(static_cast<std::uint32_t>(s->number(0)), static_cast<std::uint32_t>(s->number(1)));
    DictGrant& g = grants[object];
    g.object = object;
    const auto word = static_cast<std::uint32_t>(s->number(3));
    const auto column = static_cast<std::uint16_t>(s->number(2));
    // Column 0 is the grant on the object itself. The query sorts by column within an object, so
    // rows from several grantees for one column are neighbours and comparing with the last entry
    // is enough. Rows (2, 1), (2, 4), (3, 1) become {2, 5} and {3, 1}; without the ORDER BY a
    // column could appear twice.
    if (column == 0)
      g.word |= word;
    else if (!g.columns.empty() && g.columns.back().column == column)
      g.columns.back().word |= word;
    else
      g.columns.push_back({column, word});
  }
  // The loop ends on done and on error alike, so this test keeps a partly read set of grants from
  // passing as the full one.
  if (rc == store::Step::error) {
    if (error) *error = db->last_error();
    return false;
  }
  // The caller's vector is replaced only after a complete read; on failure it keeps its old
  // content. The map hands the objects over in ascending key order.
  out->clear();
  for (auto& [key, g] : grants) out->push_back(std::move(g));
  return true;
}

namespace {

bool grant_done(store::Statement& s, store::Connection* db, std::string* error) {
  if (s.step() == store::Step::done) return true;
  if (error) *error = db->last_error();
  return false;
}

}  // namespace

bool grant_rights(store::Connection* db, Grantee grantee, ObjectKey object, std::uint16_t column, std::uint32_t word,
                  std::string* error) {
  // One row exists per grantee, object and column, and a repeated grant joins its bits to it: a
  // stored word 1 granted 4 becomes 5. Plain assignment in the update would take away rights
  // granted before.
  auto s = db->prepare(
      "INSERT INTO catalog_grants(grantee_id, grantee_is_group, object_kind, object_id, column_number, "
      "word) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
      "ON CONFLICT(grantee_is_group, grantee_id, object_kind, object_id, column_number) "
      "DO UPDATE SET word = catalog_grants.word | excluded.word");
  s->bind(1, grantee.id).bind(2, std::int64_t{grantee.group}).bind(3, std::int64_t{key_kind(object)});
  s->bind(4, std::int64_t{key_id(object)}).bind(5, std::int64_t{column}).bind(6, std::int64_t{word});
  return grant_done(*s, db, error);
}

bool revoke_rights(store::Connection* db, Grantee grantee, ObjectKey object, std::uint16_t column, std::uint32_t word,
                   std::string* error) {
  // ?5 = 0 takes the bits from the object's grant and every column grant.
  constexpr const char* kWhere =
      " WHERE grantee_id = ?1 AND grantee_is_group = ?2 AND object_kind = ?3 AND object_id = ?4 "
      "AND (?5 = 0 OR column_number = ?5)";
  // The bits are cleared first and emptied rows deleted second, since the delete recognises them
  // by word = 0. Revoking 5 from a word of 7 leaves 2 and the row stays; revoking 5 from 5 leaves
  // 0 and the row goes.
  const std::string clear = std::string("UPDATE catalog_grants SET word = word & ~?6") + kWhere;
  const std::string empty = std::string("DELETE FROM catalog_grants") + kWhere + " AND word = 0";
  for (const std::string& sql : {clear, empty}) {
    auto s = db->prepare(sql.c_str());
    s->bind(1, grantee.id).bind(2, std::int64_t{grantee.group}).bind(3, std::int64_t{key_kind(object)});
    s->bind(4, std::int64_t{key_id(object)}).bind(5, std::int64_t{column});
    // The delete statement has no ?6, so the word is bound for the update alone.
    if (sql == clear) s->bind(6, std::int64_t{word});
    if (!grant_done(*s, db, error)) return false;
  }
  return true;
}

// Has three outcomes: nothing when a read fails, a UserRights with known false when the name has
// no row, and a filled one otherwise. The early return for an unknown user leaves the block empty,
// so known must be tested before the block is used.
std::optional<UserRights> read_user_rights(store::Connection* db, const std::string& user_name) {
  auto user = db->prepare("SELECT id, dba FROM catalog_users WHERE name_key = ?1");
  const store::Step found = user->bind(1, name_key(user_name)).step();
  if (found == store::Step::error) return std::nullopt;
  UserRights rights;
  if (found != store::Step::row) return rights;
  rights.known = true;
  rights.id = user->number(0);
  rights.dba = user->number(1) != 0;
  std::vector<DictGrant> grants;
  if (!read_user_grants(db, rights.id, &grants, nullptr)) return std::nullopt;
  rights.block = write_privilege_block(grants);
  return rights;
}

// Keeps a failed read (nothing) apart from a missing object (exists false), which user_privilege
// turns into a refusal.
std::optional<ObjectOwnership> read_object_ownership(store::Connection* db, ObjectKey object) {
  auto owner = db->prepare("SELECT owner_id FROM catalog_objects WHERE kind = ?1 AND id = ?2");
  const store::Step found = owner->bind(1, std::int64_t{key_kind(object)}).bind(2, std::int64_t{key_id(object)}).step();
  if (found == store::Step::error) return std::nullopt;
  if (found != store::Step::row) return ObjectOwnership{};
  return ObjectOwnership{true, owner->number(0)};
}

ErrorWord user_privilege(const UserRights& user, const ObjectOwnership& object_owner, ObjectKey object,
                         std::uint16_t column, std::uint32_t required) {
  // This comes first because the default ids mean nothing for a missing user or object. The
  // violation is at object level even when a column was asked for.
  if (!user.known || !object_owner.exists) return object_violation(required);
  // Owners and administrators pass without any grant row, so the block is consulted for the
  // remaining users only.
  if (holds_every_right(user, object_owner)) return 0;
  return check_granted(PrivilegeView(&user.block), object, column, &required);
}

std::optional<ErrorWord> check_user_privilege(store::Connection* db, const std::string& user_name, ObjectKey object,
                                              std::uint16_t column, std::uint32_t required) {
  const auto user = read_user_rights(db, user_name);
  if (!user) return std::nullopt;
  const auto owner = read_object_ownership(db, object);
  if (!owner) return std::nullopt;
  return user_privilege(*user, *owner, object, column, required);
}

// Both flags guard the id comparison: id and owner default to 0, so without them an unknown user
// would count as the owner of a missing object.
bool holds_every_right(const UserRights& user, const ObjectOwnership& object_owner) {
  return user.known && object_owner.exists && (user.dba || object_owner.owner == user.id);
}

}  // namespace dataserver::catalog
