// A session's DBMS connections: named, logged-in transport connections with
// the server's brand, zone and byte order. Opening one checks the names,
// picks the protocol and options from the host file, logs in and makes the
// connection the session's current one. The session owns them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/login_message.h"
#include "engine/wire/login_scramble.h"

namespace brenvox {

struct SessionRecord;

struct DbmsConnection {
  DbmsConnection* next;
  char user[32];
  std::array<std::uint8_t, wire::kLoginPasswordField> password;  // as scrambled for the login
  std::uint8_t peer_order;  // the login reply's byte-order byte
  bool swap_bytes;          // the peer's byte order is not ours
  bool has_dictionary;      // the brand keeps a client-side dictionary
  char name[32];            // the server name the session knows it by
  char brand[32];
  char zone[32];
  std::uint32_t connection_number;  // of the transport connection
  std::uint32_t revision;
  std::uint32_t reply_word_36, reply_word_40;  // kept unread
  // The request exchange's state of the connection.
  bool in_transaction;                // a BEGIN went out and no COMMIT or ROLLBACK yet
  std::uint32_t abort_limit;          // of its open databases; 0 while none is open
  std::uint32_t pending_database;     // server database number for the next request
  std::uint32_t request_timeout;      // seconds, sent with BEGIN
  // Server statements whose release rides on a later request. It only
  // grows, so no statement is forgotten on the server.
  std::vector<std::uint32_t> pending_releases;
};

// Opens a connection of the session to the host; null with the error and
// its origin (1 client, 2 network, 3 server) on failure. A host the session
// is already connected to answers that connection. With resume, the login
// offers the token it holds (when not all zero) beside the password, and
// the token that the server issued (or zeros) is put back in its place.
DbmsConnection* dbms_connect(SessionRecord* s, const char* password, const char* host, const char* connect,
                             bool at_session_start, ErrorCode* error, std::int16_t* origin,
                             wire::ResumeToken* resume = nullptr);
// The connection of that name (ignoring case), or with no name the current one.
DbmsConnection* connection_find(SessionRecord* s, const char* name);
// The connection of that server name (ignoring case), or null.
DbmsConnection* dbms_connection_by_name(SessionRecord* s, const char* name);
// Closes one connection of the session: its transport connection, what the
// upper layers keep on it (through the close hooks), the record; the list
// head becomes current when the closed one was.
void dbms_connection_close(SessionRecord* s, DbmsConnection* c);
// Closes every connection of the current session.
void dbms_connections_close_all();

// What the layers above keep on a connection and must let go of when it
// closes; they fill the table at start. An empty slot has nothing to drop.
struct DbmsCloseHooks {
  // Removes the session's open databases on the connection.
  void (*drop_database_refs)(SessionRecord* s, DbmsConnection* c) = nullptr;
  // Cursors on the connection forget it: no more rows, nothing to release.
  void (*detach_cursors)(const DbmsConnection* c) = nullptr;
};
DbmsCloseHooks& dbms_close_hooks();

// The name under which a server stands in for the default: environment
// item 191, else "Quorvant".
std::string default_brand_name();
// Turns a name into an identifier in place: a first character that cannot
// start one and any later one that cannot follow become "_" when they are
// blanks or punctuation, else "$" (first) or "#".
void make_identifier_name(std::string* name);

}  // namespace brenvox
