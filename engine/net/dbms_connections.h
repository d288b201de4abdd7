// A session's DBMS connections: named, logged-in transport connections with
// the server's brand, zone and byte order. Opening one checks the names,
// picks the protocol and options from the host file, logs in and makes the
// connection the session's current one. The session owns them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/values/value_errors.h"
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
};

// Opens a connection of the session to the host; null with the error and
// its origin (1 client, 2 network, 3 server) on failure. A host the session
// is already connected to answers that connection.
DbmsConnection* dbms_connect(SessionRecord* s, const char* password, const char* host, const char* connect,
                             bool at_session_start, ErrorCode* error, std::int16_t* origin);
// The connection of that name (ignoring case), or with no name the current one.
DbmsConnection* connection_find(SessionRecord* s, const char* name);
// Closes every connection of the current session.
void dbms_connections_close_all();

}  // namespace brenvox
