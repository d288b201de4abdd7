// The open databases of a session: one entry per OPEN DATABASE, found by
// its alias or its id, one of them current, each holding the user entry of
// the dictionary it opened. The dictionaries themselves are cached once
// per process in the open-database registry, which this file owns; every
// DBMS connection that opens a database has a descriptor there. SQL
// statements reach their database through find_database_by_alias,
// current_database and the session's statement database.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/dictionary/database_registry.h"

namespace brenvox {

struct SessionRecord;
struct DbmsConnection;

struct OpenDatabaseEntry {
  OpenDatabaseEntry* next = nullptr;
  DbmsConnection* connection = nullptr;  // null once the connection has gone
  char alias[kNameBuffer] = {};
  std::uint32_t id = 0;
  dictionary::DatabaseDescriptor* descriptor = nullptr;
  dictionary::DatabaseUserEntry* dictionary = nullptr;  // the dictionary as this user sees it
  std::uint32_t database_number = 0;
  char creator_name[kNameBuffer] = {};  // owner of the user's new objects
  std::uint32_t abort_time = 0;         // seconds
};

// The registry: made at engine start with environment item 322 as its
// limit of open databases (0: the default), gone at shutdown.
void database_registry_start(std::uint16_t max_open_databases);
void database_registry_stop();
dictionary::DatabaseRegistry& database_registry();

// Lookups in the current session.
OpenDatabaseEntry* find_database_by_alias(const char* alias);
OpenDatabaseEntry* find_database_by_id(std::uint32_t id);
OpenDatabaseEntry* current_database();

// Makes the entry (may be null) the session's current database and gives
// its number to its connection.
void set_current_database(OpenDatabaseEntry* entry);
// The connection's request time-out: the least abort time of the session's
// databases on it, 0 with none.
void dbms_connection_recompute_min(DbmsConnection* connection);

// Opens a database on the connection under the alias (the statement checked
// both): the request, the dictionary and the entry, which becomes current
// and the statement database. 0, or the error and its origin.
ErrorCode open_database_entry(DbmsConnection* connection, const char* name, const char* alias, std::int16_t* origin);
// Closes the entry's database on its dataserver and drops the entry; a
// failed close leaves it open. 0, or the error and its origin.
ErrorCode close_database_entry(OpenDatabaseEntry* entry, std::int16_t* origin);

// Unlinks and frees the session's entry of that alias (it must exist); a
// current or statement database moves to the newest remaining entry.
void drop_database_entry(SessionRecord* s, const char* alias);
// Drops every entry of the session on the connection and its descriptor;
// the connection's close hook.
void drop_database_refs(SessionRecord* s, DbmsConnection* connection);

}  // namespace brenvox

