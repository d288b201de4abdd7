// Users and groups in catalog_users, catalog_groups and catalog_group_members.
#include "dataserver/catalog/catalog_users.h"

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/backend.h"

namespace dataserver::catalog {
namespace {

// Maintains the users and groups of a database, the pairs that link them, and the cleanup of
// grants when either goes. Callers turn a name into an id with find_member or find_group and pass
// that id to the functions that change rows. Removing a user or group takes several statements,
// which become one unit only through the caller's transaction. Changes end in done, which passes
// on the backend's message.
bool done(store::Statement& s, store::Connection* db, std::string* error) {
  if (s.step() == store::Step::done) return true;
  if (error) *error = db->last_error();
  return false;
}

// Runs one statement with a single id parameter.
bool run_with_id(store::Connection* db, const char* sql, std::int64_t id, std::string* error) {
  auto s = db->prepare(sql);
  s->bind(1, id);
  return done(*s, db, error);
}

}  // namespace

// Matches by name_key but returns the name as stored, so the result may be spelled differently
// from the argument.
std::optional<DatabaseMember> find_member(store::Connection* db, const std::string& name) {
  auto s = db->prepare("SELECT id, name, dba, resource FROM catalog_users WHERE name_key = ?1");
  if (s->bind(1, name_key(name)).step() != store::Step::row) return std::nullopt;
  return DatabaseMember{s->number(0), s->text(1), s->number(2) != 0, s->number(3) != 0};
}

bool add_member(store::Connection* db, const std::string& name, std::string* error) {
  // The id is computed inside the insert itself: an empty table gives 1, and ids 1 and 4 give 5.
  // The dba and resource columns are not named, so they take the table's defaults until
  // set_command_privileges sets them.
  auto s = db->prepare(
      "INSERT INTO catalog_users(id, name, name_key) "
      "VALUES((SELECT COALESCE(MAX(id), 0) + 1 FROM catalog_users), ?1, ?2)");
  s->bind(1, name).bind(2, name_key(name));
  return done(*s, db, error);
}

// remove_member does not touch catalog_objects, so this tells beforehand whether a removal would
// leave objects whose owner id has no user. One row is enough for the answer, hence the LIMIT.
bool member_owns_objects(store::Connection* db, std::int64_t user_id) {
  auto s = db->prepare("SELECT 1 FROM catalog_objects WHERE owner_id = ?1 LIMIT 1");
  return s->bind(1, user_id).step() == store::Step::row;
}

bool remove_member(store::Connection* db, std::int64_t user_id, std::string* error) {
  // The && chain stops at the first failure and deletes the user's row last. Clearing the other
  // rows matters because add_member can give the highest id out again, and a new user would
  // inherit them. The grantee_is_group = 0 test spares a group that has the same number as the
  // user.
  return run_with_id(db, "DELETE FROM catalog_group_members WHERE user_id = ?1", user_id, error) &&
         run_with_id(db, "DELETE FROM catalog_grants WHERE grantee_is_group = 0 AND grantee_id = ?1", user_id, error) &&
         run_with_id(db, "DELETE FROM catalog_users WHERE id = ?1", user_id, error);
}

// Writes both flags each time, so a caller changing one must pass the current value of the other,
// as find_member returns it.
bool set_command_privileges(store::Connection* db, std::int64_t user_id, bool dba, bool resource, std::string* error) {
  auto s = db->prepare("UPDATE catalog_users SET dba = ?2, resource = ?3 WHERE id = ?1");
  s->bind(1, user_id).bind(2, std::int64_t{dba}).bind(3, std::int64_t{resource});
  return done(*s, db, error);
}

std::optional<std::int64_t> find_group(store::Connection* db, const std::string& name) {
  auto s = db->prepare("SELECT id FROM catalog_groups WHERE name_key = ?1");
  if (s->bind(1, name_key(name)).step() != store::Step::row) return std::nullopt;
  return s->number(0);
}

// No id is supplied or returned here; the caller gets the new group's id from find_group.
bool create_group(store::Connection* db, const std::string& name, std::string* error) {
  auto s = db->prepare("INSERT INTO catalog_groups(name, name_key) VALUES(?1, ?2)");
  s->bind(1, name).bind(2, name_key(name));
  return done(*s, db, error);
}

bool drop_group(store::Connection* db, std::int64_t group_id, std::string* error) {
  // Mirrors remove_member with grantee_is_group = 1, so dropping group 3 leaves the grants of user
  // 3 alone. The members lose what they held through the group but remain users.
  return run_with_id(db, "DELETE FROM catalog_group_members WHERE group_id = ?1", group_id, error) &&
         run_with_id(db, "DELETE FROM catalog_grants WHERE grantee_is_group = 1 AND grantee_id = ?1", group_id, error) &&
         run_with_id(db, "DELETE FROM catalog_groups WHERE id = ?1", group_id, error);
}

// Sees stored pairs only. Public's grants reach users in read_user_grants without such a pair.
bool is_group_member(store::Connection* db, std::int64_t group_id, std::int64_t user_id) {
  auto s = db->prepare("SELECT 1 FROM catalog_group_members WHERE group_id = ?1 AND user_id = ?2");
  return s->bind(1, group_id).bind(2, user_id).step() == store::Step::row;
}

bool add_group_member(store::Connection* db, std::int64_t group_id, std::int64_t user_id, std::string* error) {
  auto s = db->prepare("INSERT INTO catalog_group_members(group_id, user_id) VALUES(?1, ?2)");
  s->bind(1, group_id).bind(2, user_id);
  return done(*s, db, error);
}

// Deleting a pair that is not stored also answers true; is_group_member tells the two cases apart
// beforehand.
bool remove_group_member(store::Connection* db, std::int64_t group_id, std::int64_t user_id, std::string* error) {
  auto s = db->prepare("DELETE FROM catalog_group_members WHERE group_id = ?1 AND user_id = ?2");
  s->bind(1, group_id).bind(2, user_id);
  return done(*s, db, error);
}

}  // namespace dataserver::catalog
