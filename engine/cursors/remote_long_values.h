// Long values whose bytes a dataserver holds: reading their segments,
// bringing them into a local large object, uploading local values to the
// database a statement works on, segment by segment, and naming the open
// database of a value a result row carried. The value layer reaches the
// remote reads through its runtime hook, which install_remote_long_hooks
// fills. Every exchange waits for its reply, serving other sessions'
// connections while it waits.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/dictionary/session_databases.h"
#include "engine/wire/message_header.h"

namespace brenvox {

struct DbmsConnection;

// Reads *length bytes (at most one segment) from offset of a remote value;
// *length becomes the count received. A length of 0 sends nothing. -12040
// when the value's database is no longer open.
ErrorCode blob_request(const std::uint8_t* descriptor, std::uint32_t offset, std::uint32_t* length,
                       std::uint8_t* buffer, wire::ErrorOrigin* origin);

// Brings a remote value into a new local large object; the descriptor
// becomes local. Nothing for a value already local. On failure the
// descriptor is as it was.
ErrorCode blob_fetch_local(std::uint8_t* descriptor, wire::ErrorOrigin* origin);

// Sends the segment of length bytes at offset of a local value to the
// database (the first segment when offset is 0).
ErrorCode blob_send_segment(const OpenDatabaseEntry* database, std::uint8_t* descriptor, std::uint32_t offset,
                            std::uint32_t length, wire::ErrorOrigin* origin);

// Makes the value remote on the database: nothing when the database's
// server already keeps it; a value of another database is fetched first.
// The descriptor's local object is released once the value is sent.
ErrorCode blob_upload(const OpenDatabaseEntry* database, std::uint8_t* descriptor, wire::ErrorOrigin* origin);

// The same one segment at a time, so that a statement sending a large value
// can yield between its segments: whether the value still has to go to the
// database, and one step of getting it there (a value of another database
// comes into the client first, then goes up). A failed step leaves no
// transfer under way.
bool blob_needs_transfer(const OpenDatabaseEntry* database, const std::uint8_t* descriptor);
ErrorCode blob_transfer_segment(const OpenDatabaseEntry* database, std::uint8_t* descriptor, wire::ErrorOrigin* origin);

// A long value of a row that the database of that server number on the
// connection answered: the descriptor names its open database.
void long_value_from_row(std::uint8_t* descriptor, const DbmsConnection* connection, std::uint32_t server_database);

// Fills the value layer's hook for reading remote values (engine start,
// after the large-object store's hooks).
void install_remote_long_hooks();

}  // namespace brenvox
