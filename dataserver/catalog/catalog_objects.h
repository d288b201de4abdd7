// The objects of a DAL database's catalog, whatever their kind: ids, the
// owner's user id, names (compared without regard to case within one
// owner), and removing an object with the grants and remarks on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {

// The next free id of an object kind; nullopt when the ids are used up.
std::optional<std::uint32_t> next_object_id(store::Connection* db, std::uint32_t kind);
// Adds the object; false with the backend's message (a name its owner
// already uses included).
bool add_object(store::Connection* db, std::uint32_t kind, std::uint32_t id, std::int64_t owner,
                const std::string& name, std::string* error);
// The key of the owner's object of that name, of any kind.
std::optional<brenvox::wire::ObjectKey> find_object(store::Connection* db, std::int64_t owner, const std::string& name);
// The owner's user id and the name of an object.
struct ObjectOwner {
  std::int64_t owner = 0;
  std::string name;
};
std::optional<ObjectOwner> object_owner(store::Connection* db, brenvox::wire::ObjectKey key);
// The user id of a user name.
std::optional<std::int64_t> user_id(store::Connection* db, const std::string& name);
// The name of a user id.
std::optional<std::string> object_owner_name(store::Connection* db, std::int64_t user_id);
// Gives the object a new name; false with the backend's message.
bool rename_object(store::Connection* db, brenvox::wire::ObjectKey key, const std::string& name, std::string* error);
// Removes the object with the grants and remarks on it.
bool remove_object(store::Connection* db, brenvox::wire::ObjectKey key, std::string* error);

}  // namespace dataserver::catalog
