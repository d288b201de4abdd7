// Session entries of open databases, the connection descriptors they open
// them through, and the process-wide registry of cached dictionaries.
#include "engine/dictionary/session_databases.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_errors.h"
#include "engine/dictionary/dictionary_requests.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/wire/opcodes.h"

namespace brenvox {
namespace {

using dictionary::DatabaseDescriptor;
using dictionary::DatabaseRegistry;

// Stands in for a user entry's abort time of 0, so an opened entry does not keep 0, the value
// dbms_connection_recompute_min reads as nothing found yet.
constexpr std::uint32_t kDefaultAbortSeconds = 1800;

}  // namespace

// The open-database registry and each DBMS connection's descriptor, held by
// the engine state. Made on first use and gone at library shutdown, which
// may come after the static objects of the library have been destroyed.
struct DatabaseRegistryState {
  // Declared before the registry that is built on it, so it is destroyed after it.
  dictionary::ExchangeFetcher fetcher;
  std::unique_ptr<DatabaseRegistry> registry;
  // The descriptor of each DBMS connection that has opened a database.
  std::unordered_map<const DbmsConnection*, DatabaseDescriptor*> descriptors;
  std::uint32_t last_id = 0;
};

namespace {

// Makes the state whenever it is absent, even after database_registry_stop. Code that must not
// bring it back, such as drop_database_refs, reads engine().database_registry directly.
DatabaseRegistryState& state() {
  DatabaseRegistryState*& st = engine().database_registry;
  if (!st) st = new DatabaseRegistryState;
  return *st;
}

// Steps over 0 on overflow: after 4294967295 the next id is 1. find_database_by_id depends on
// this, since it answers null for 0.
std::uint32_t next_database_id() {
  std::uint32_t& id = state().last_id;
  if (++id == 0) ++id;
  return id;
}

// Looks the connection up by address and registers a descriptor on a miss. Only a success is
// remembered, so a failed registration is tried again at the next open.
ErrorCode descriptor_of(DbmsConnection* c, DatabaseDescriptor** out) {
  auto& map = state().descriptors;
  if (const auto it = map.find(c); it != map.end()) {
    *out = it->second;
    return 0;
  }
  const ErrorCode error = database_registry().register_descriptor(
      out, c->connection_number, c->name, c->zone,
      c->swap_bytes ? 0 : DatabaseDescriptor::kSameByteOrder, c->user, 0);
  if (error == 0) map.emplace(c, *out);
  return error;
}

void unlink_entry(SessionRecord* s, OpenDatabaseEntry* entry) {
  // link is the address of the pointer that leads to each entry, so removing the head needs no
  // special case.
  for (OpenDatabaseEntry** link = &s->databases; *link; link = &(*link)->next)
    if (*link == entry) {
      *link = entry->next;
      return;
    }
}

// Unlinks and frees an entry; the current and statement databases move on.
void drop_entry(SessionRecord* s, OpenDatabaseEntry* entry) {
  unlink_entry(s, entry);
  SessionRecord* running = current_session();
  // set_current_database acts on the running session only and also gives the connection its
  // pending database; another session just has its pointer moved. The list head is the newest
  // entry left, or null.
  if (s->current_database == entry) {
    s->current_database = nullptr;
    if (s == running) set_current_database(s->databases);
    else s->current_database = s->databases;
  }
  // Must follow the move above, to pick up the new current database and not the entry about to be
  // freed.
  if (s->statement_database == entry) s->statement_database = s->current_database;
  DbmsConnection* c = entry->connection;
  delete entry;
  // Comes after the unlinking, so the dropped entry's abort time no longer counts.
  if (c && s == running) dbms_connection_recompute_min(c);
}

}  // namespace

void database_registry_start(std::uint16_t max_open_databases) {
  DatabaseRegistryState& st = state();
  // The limit takes effect only when no registry exists yet; an earlier database_registry() call
  // has already made one with 0.
  if (!st.registry) st.registry = std::make_unique<DatabaseRegistry>(st.fetcher, max_open_databases);
  dbms_close_hooks().drop_database_refs = drop_database_refs;
}

void database_registry_stop() {
  // Unhooked first, so that a connection closed later does not call back into the deleted state.
  dbms_close_hooks().drop_database_refs = nullptr;
  delete engine().database_registry;
  engine().database_registry = nullptr;
}

DatabaseRegistry& database_registry() {
  DatabaseRegistryState& st = state();
  if (!st.registry) st.registry = std::make_unique<DatabaseRegistry>(st.fetcher, 0);
  return *st.registry;
}

OpenDatabaseEntry* find_database_by_alias(const char* alias) {
  SessionRecord* s = current_session();
  if (!s || !alias) return nullptr;
  for (OpenDatabaseEntry* e = s->databases; e; e = e->next)
    if (names_differ(e->alias, alias) == 0) return e;
  return nullptr;
}

OpenDatabaseEntry* find_database_by_id(std::uint32_t id) {
  SessionRecord* s = current_session();
  if (!s || id == 0) return nullptr;
  for (OpenDatabaseEntry* e = s->databases; e; e = e->next)
    if (e->id == id) return e;
  return nullptr;
}

OpenDatabaseEntry* current_database() {
  const SessionRecord* s = current_session();
  return s ? s->current_database : nullptr;
}

void set_current_database(OpenDatabaseEntry* entry) {
  SessionRecord* s = current_session();
  if (!s) return;
  s->current_database = entry;
  if (entry && entry->connection) entry->connection->pending_database = entry->database_number;
}

// With databases of 1800 and 600 seconds on the connection the limit is 600; once the second is
// dropped it goes back to 1800.
void dbms_connection_recompute_min(DbmsConnection* c) {
  const SessionRecord* s = current_session();
  if (!c || !s) return;
  std::uint32_t least = 0;
  for (const OpenDatabaseEntry* e = s->databases; e; e = e->next)
    if (e->connection == c && (least == 0 || e->abort_time < least)) least = e->abort_time;
  c->abort_limit = least;
}

// Links the entry before the open is tried; drop_entry undoes this on failure. The entry is not
// current at that point, so the current database stays and the statement database falls back to
// it.
ErrorCode open_database_entry(DbmsConnection* c, const char* name, const char* alias, std::int16_t* origin) {
  SessionRecord* s = current_session();
  *origin = dictionary::kOriginOfClient;
  auto* entry = new (std::nothrow) OpenDatabaseEntry{};
  if (!entry) return err::kOutOfMemory;
  str_copy_bounded(sizeof entry->alias, entry->alias, alias);
  entry->connection = c;
  entry->id = next_database_id();
  entry->next = s->databases;
  s->databases = entry;
  s->statement_database = entry;

  DatabaseDescriptor* descriptor = nullptr;
  dictionary::DatabaseUserEntry* user = nullptr;
  ErrorCode error = descriptor_of(c, &descriptor);
  if (error == 0) {
    error = static_cast<ErrorCode>(database_registry().open_database(*descriptor, name, &user));
    if (error != 0) *origin = state().fetcher.last_origin();
  }
  if (error != 0) {
    drop_entry(s, entry);
    return error;
  }
  entry->descriptor = descriptor;
  entry->dictionary = user;
  entry->database_number = user->slot->database_number;
  str_copy_bounded(sizeof entry->creator_name, entry->creator_name, user->creator_name.c_str());
  entry->abort_time = user->abort_time != 0 ? user->abort_time : kDefaultAbortSeconds;
  set_current_database(entry);
  dbms_connection_recompute_min(c);
  return 0;
}

// A refused close returns before the registry or the entry is touched. With two opens of one
// database on the connection, the first close finds uses at 2 and sends nothing; the second finds
// 1 and sends the request.
ErrorCode close_database_entry(OpenDatabaseEntry* entry, std::int16_t* origin) {
  SessionRecord* s = current_session();
  *origin = dictionary::kOriginOfClient;
  if (entry->connection && entry->descriptor) {
    dictionary::DatabaseUserEntry* user = nullptr;
    std::uint16_t uses = 0;
    DatabaseRegistry& registry = database_registry();
    if (registry.find_open_database(*entry->descriptor, entry->database_number, &user, &uses) == 0) {
      // The dataserver keeps one open per connection: only the last of
      // the connection's opens of this database closes it there.
      if (uses == 1) {
        const ErrorCode error = dictionary::request_close_database(entry->connection, entry->database_number, origin);
        if (error != 0) return error;
      }
      registry.close_database(*entry->descriptor, entry->database_number);
    }
  }
  drop_entry(s, entry);
  return 0;
}

void drop_database_entry(SessionRecord* s, const char* alias) {
  for (OpenDatabaseEntry* e = s->databases; e; e = e->next)
    if (names_differ(e->alias, alias) == 0) return drop_entry(s, e);
}

void drop_database_refs(SessionRecord* s, DbmsConnection* c) {
  if (s) {
    OpenDatabaseEntry* e = s->databases;
    while (e) {
      // Read first, because drop_entry frees e.
      OpenDatabaseEntry* next = e->next;
      if (e->connection == c) {
        e->connection = nullptr;  // the connection is going: nothing to update on it
        drop_entry(s, e);
      }
      e = next;
    }
  }
  DatabaseRegistryState* st = engine().database_registry;
  if (!st) return;
  if (const auto it = st->descriptors.find(c); it != st->descriptors.end()) {
    if (st->registry) st->registry->close_descriptor(it->second);
    // The map is keyed by address, so a leftover element could hand this descriptor to a new
    // connection allocated at the same place.
    st->descriptors.erase(it);
  }
}

}  // namespace brenvox
