// Catalog objects in catalog_objects, with their grants and remarks.
#include "dataserver/catalog/catalog_objects.h"

#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/backend.h"

namespace dataserver::catalog {
namespace {

using brenvox::wire::key_id;
using brenvox::wire::key_kind;
using brenvox::wire::ObjectKey;

// Keeps the catalog_objects rows through which objects of any kind get an id, an owner and a name.
// A new object takes its id from next_object_id and is then written by add_object, with no other
// insert of that kind in between, or the id may be taken. Names are stored as given and again
// through name_key; lookups compare the key, so both columns must change together. Lookups answer
// nullopt for a missing row and for a failed step alike.
bool done(store::Connection* db, store::Statement& s, std::string* error) {
  if (s.step() == store::Step::done) return true;
  if (error) *error = db->last_error();
  return false;
}

}  // namespace

// The fixed false lets a caller set the message and return in one statement; a null error pointer
// just drops the message.
bool catalog_failure(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Makes the file-local done available to the other catalog files through catalog_steps.h.
bool step_done(store::Connection* db, store::Statement& s, std::string* error) { return done(db, s, error); }

std::optional<std::int64_t> owner_id(store::Connection* db, const std::string& owner) {
  // Both queries use ?1, but for different things: a lower bound on the id when the owner is
  // empty, otherwise the name's key. The bind below must follow the same choice.
  auto s = db->prepare(owner.empty() ? "SELECT MIN(id) FROM catalog_users WHERE id > ?1 AND dba != 0"
                                     : "SELECT id FROM catalog_users WHERE name_key = ?1");
  if (owner.empty())
    s->bind(1, kSystemUserId);
  else
    s->bind(1, name_key(owner));
  // MIN without a matching row still yields one row holding null, so testing for a row alone would
  // turn a missing administrator into an id.
  if (s->step() != store::Step::row || s->is_null(0)) return std::nullopt;
  return s->number(0);
}

std::optional<std::uint32_t> next_object_id(store::Connection* db, std::uint32_t kind) {
  // Gaps are not filled: ids 1, 2 and 5 give 6, and a kind without objects gives 1. Once the
  // object with the highest id is removed, that id can be given out again.
  auto s = db->prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM catalog_objects WHERE kind = ?1");
  if (s->bind(1, std::int64_t{kind}).step() != store::Step::row) return std::nullopt;
  const std::int64_t id = s->number(0);
  // The limit is tested on the 64-bit value, before the cast could cut it; an id equal to
  // kObjectIdMax is still given out.
  if (id > brenvox::wire::kObjectIdMax) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

bool add_object(store::Connection* db, std::uint32_t kind, std::uint32_t id, std::int64_t owner,
                const std::string& name, std::string* error) {
  auto s = db->prepare("INSERT INTO catalog_objects(kind, id, owner_id, name, name_key) VALUES(?1, ?2, ?3, ?4, ?5)");
  s->bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, owner).bind(4, name).bind(5, name_key(name));
  return done(db, *s, error);
}

// The query does not filter by kind, so a caller that needs a certain kind must check the kind in
// the returned key.
std::optional<ObjectKey> find_object(store::Connection* db, std::int64_t owner, const std::string& name) {
  auto s = db->prepare("SELECT kind, id FROM catalog_objects WHERE owner_id = ?1 AND name_key = ?2");
  if (s->bind(1, owner).bind(2, name_key(name)).step() != store::Step::row) return std::nullopt;
  return brenvox::wire::make_object_key(static_cast<std::uint32_t>(s->number(0)),
                                        static_cast<std::uint32_t>(s->number(1)));
}

std::optional<ObjectOwner> object_owner(store::Connection* db, ObjectKey key) {
  auto s = db->prepare("SELECT owner_id, name FROM catalog_objects WHERE kind = ?1 AND id = ?2");
  if (s->bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).step() != store::Step::row)
    return std::nullopt;
  return ObjectOwner{s->number(0), s->text(1)};
}

// Unlike owner_id, this gives an empty name no special meaning; it is looked up like any other.
std::optional<std::int64_t> user_id(store::Connection* db, const std::string& name) {
  auto s = db->prepare("SELECT id FROM catalog_users WHERE name_key = ?1");
  if (s->bind(1, name_key(name)).step() != store::Step::row) return std::nullopt;
  return s->number(0);
}

std::optional<std::string> object_owner_name(store::Connection* db, std::int64_t user_id) {
  auto s = db->prepare("SELECT name FROM catalog_users WHERE id = ?1");
  if (s->bind(1, user_id).step() != store::Step::row) return std::nullopt;
  return s->text(0);
}

// Grants and remarks refer to the object by kind and id, so they stay attached under the new name.
// A key without a row changes nothing and still answers true.
bool rename_object(store::Connection* db, ObjectKey key, const std::string& name, std::string* error) {
  auto s = db->prepare("UPDATE catalog_objects SET name = ?3, name_key = ?4 WHERE kind = ?1 AND id = ?2");
  s->bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)}).bind(3, name).bind(4, name_key(name));
  return done(db, *s, error);
}

bool remove_object(store::Connection* db, ObjectKey key, std::string* error) {
  // Every statement takes the same two parameters, so one loop can bind them all. The dependent
  // rows must go with the object because next_object_id may give the id out again, and leftover
  // grants would then apply to the new object.
  static const char* const kRemovals[] = {
      "DELETE FROM catalog_grants WHERE object_kind = ?1 AND object_id = ?2",
      "DELETE FROM catalog_comments WHERE object_kind = ?1 AND object_id = ?2",
      "DELETE FROM catalog_objects WHERE kind = ?1 AND id = ?2",
  };
  for (const char* sql : kRemovals) {
    auto s = db->prepare(sql);
    s->bind(1, std::int64_t{key_kind(key)}).bind(2, std::int64_t{key_id(key)});
    // Stops at the first failure, so the object's own row, deleted last, is still there when
    // removing its grants or remarks fails.
    if (!done(db, *s, error)) return false;
  }
  return true;
}

}  // namespace dataserver::catalog
