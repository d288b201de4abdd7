// The rows every catalog object has in common: its entry in
// catalog_objects (kind, id, owner and name) and the next free id of a
// kind. Each object's own catalog (tables, views, defaults, rules,
// variables) adds its details beside this entry in the caller's
// transaction.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/sqlite/sqlite_statement.h"

namespace dataserver::catalog {

// The next free id of an object kind; nullopt when the kind's ids are
// used up or the catalog cannot be read.
std::optional<std::uint32_t> next_object_id(sqlite3* db, std::uint32_t kind);

// The owner's user id; an empty name is the first administrator after the
// system user.
std::optional<std::int64_t> owner_id(sqlite3* db, const std::string& owner);

// Adds the object's entry; false with the backend's message (a name the
// owner already uses is refused by the catalog's unique key).
bool add_object(sqlite3* db, std::uint32_t kind, std::uint32_t id, std::int64_t owner, const std::string& name,
                std::string* error);

// The id of the owner's object of that kind and name, or nullopt.
std::optional<std::uint32_t> find_object_id(sqlite3* db, std::uint32_t kind, const std::string& name);

// Sets the message and returns false, for the catalog's failure paths.
bool catalog_failure(std::string* error, const std::string& why);

// Steps a change statement to its end; false with the backend's message.
bool step_done(sqlite3* db, sqlite::Statement& s, std::string* error);

}  // namespace dataserver::catalog
