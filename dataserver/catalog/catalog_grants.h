// A user's grants as the catalog holds them: the user's own and those of
// the user's groups, the implicit group Public included, joined per object
// and column. The dictionary sent at
// open carries them to the client; the server's own checks read them here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/dictionary_model.h"
#include "engine/wire/dictionary_privileges.h"

namespace dataserver::catalog {

// False with a message when the catalog cannot be read.
bool read_user_grants(store::Connection* db, std::int64_t user_id, std::vector<brenvox::wire::DictGrant>* grants,
                      std::string* error);

// Who receives a grant: a user, a group, or Public (every user).
struct Grantee {
  std::int64_t id = 0;
  bool group = false;
};
inline constexpr Grantee kPublicGrantee{0, true};

// Adds the privilege word's bits to the grantee's grant on the object (on
// the column when column is not 0).
bool grant_rights(store::Connection* db, Grantee grantee, brenvox::wire::ObjectKey object, std::uint16_t column,
                  std::uint32_t word, std::string* error);
// Takes the bits away, on that column only, or with column 0 on the object
// and every column of it; grants left empty are deleted.
bool revoke_rights(store::Connection* db, Grantee grantee, brenvox::wire::ObjectKey object, std::uint16_t column,
                   std::uint32_t word, std::string* error);

// What the server's checks need of one user, read once while the catalog
// stays unchanged: whether the user exists, is a DBA, and the privilege
// block of the user's grants.
struct UserRights {
  bool known = false;
  std::int64_t id = 0;
  bool dba = false;
  std::vector<std::uint8_t> block;
};
// Nothing when the backend could not read the catalog.
std::optional<UserRights> read_user_rights(store::Connection* db, const std::string& user_name);

// Whether an object exists and who owns it; nothing when the backend could
// not read the catalog.
struct ObjectOwnership {
  bool exists = false;
  std::int64_t owner = 0;
};
std::optional<ObjectOwnership> read_object_ownership(store::Connection* db, brenvox::wire::ObjectKey object);

// The server's check before it runs a request on an object: 0 when the
// user may do everything the required privilege bits name (on the column
// when column is not 0), otherwise the same violation word the client's
// check gives. An unknown user or object is refused at object level.
brenvox::wire::ErrorWord user_privilege(const UserRights& user, const ObjectOwnership& object_owner,
                                        brenvox::wire::ObjectKey object, std::uint16_t column,
                                        std::uint32_t required);

// The same check read from the catalog at once. Nothing when the backend
// could not read the catalog (a lock held for a moment): that is no answer
// about the right, and the caller reports the backend's failure instead.
std::optional<brenvox::wire::ErrorWord> check_user_privilege(store::Connection* db, const std::string& user_name,
                                              brenvox::wire::ObjectKey object, std::uint16_t column,
                                              std::uint32_t required);

// Whether the user holds every right on the object: a known user who is an
// administrator of the database or the existing object's owner.
bool holds_every_right(const UserRights& user, const ObjectOwnership& object_owner);

}  // namespace dataserver::catalog
