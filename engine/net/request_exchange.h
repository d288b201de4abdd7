// The request and reply exchange of a session with its dataservers. Each
// session keeps a queue of request records of which only the head is out;
// sending the head puts the session in "waiting", the transport completion
// only records the reply and sets "replied", and the reply dispatch
// (reply_dispatch.h) reads it in the session's next slice. The layer also
// releases server statements (at once, or riding on the next statement
// request), rolls back open transactions when a program fails, and discards
// the queue when a session is reset. The session owns the queue; only the
// session's own calls touch it.
#pragma once

#include <cstdint>

#include "engine/net/dbms_connections.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox {

struct SessionRecord;

// Request body forms (token text has its form beside its reader,
// wire::kTokenTextForm).
namespace request_form {
constexpr std::uint8_t kPackedTree = 0, kPageFetch = 2, kRelease = 3;
}  // namespace request_form

// The request header's fields this layer fills (message_header.h).
using wire::kRequestAbortTimeOffset;
using wire::kRequestBodyOffset;
using wire::kRequestDatabaseOffset;
using wire::kRequestLockTimeoutOffset;
using wire::kRequestReleaseOffset;
using wire::kRequestRowLockingOffset;
constexpr std::uint32_t kReleaseMessageSize = 52;

struct RequestRecord {
  RequestRecord* next;
  std::uint8_t kind;
  wire::StatusWord status;  // of the transfer, then of the reply
  std::uint32_t reply_length;  // bytes received, transport area included
  std::uint8_t* request;  // the message; the session's inline buffer or malloc'ed
  std::uint8_t* reply;    // the reply buffer; the session's inline one or malloc'ed
  std::uint32_t reply_size;
  std::uint32_t database_id;  // the statement's open database, 0 for none
  DbmsConnection* connection;
  void* target_cursor;  // the cursor symbol to receive rows, or none
  bool sent;            // out on the transport and not completed yet
};

// The reply buffer size for a request kind and row length.
std::uint32_t request_size_for_kind(std::uint8_t kind, std::uint32_t row_length);

// Frees the reply buffer the session keeps for its next request (at the
// session's end).
void forget_spare_reply(SessionRecord* s);

// Queues a statement message (malloc'ed, or the session's inline request
// buffer) and sends it when it is the head; the message is taken over on
// every path. 1 when the head was sent.
int request_queue_statement(DbmsConnection* connection, std::uint8_t* message, std::uint32_t reply_size,
                            void* target_cursor);
// Sends the queue head: 1 / 0 (the failure raised with origin 2).
int request_send_head();
// Unlinks and frees the head: 1 when there was one.
int request_release_head();
// Releases a server statement: queued at once, or kept as pending on its
// connection when it cannot be sent now.
void request_deselect(DbmsConnection* connection, std::uint32_t statement);
// Sends the release of a statement and waits for its reply (not examined).
void release_statement_sync(DbmsConnection* connection, std::uint32_t statement);

// Sends a message outside the queue (once the queue's request in progress
// has ended) and waits, within the protocol's time limit, for its reply in
// the caller's buffer: the transfer's status, and the bytes received
// (transport area included) in *reply_length. A peer that does not answer
// in time loses its connection.
// Converts a received reply to this host's order when the connection's peer
// has the other: what a reader may read of it, the header at least and no
// more than the buffer. False when the reply is malformed.
bool reply_to_host_order(const DbmsConnection* connection, std::uint8_t* reply, std::uint32_t size,
                         std::uint32_t length);

wire::StatusWord request_exchange_sync(DbmsConnection* connection, std::uint8_t* message, std::uint32_t length,
                                       std::uint8_t* reply, std::uint32_t reply_size, std::uint32_t* reply_length);

// Session clean-up: roll back every connection with an open transaction,
// release pending statements (limit 0 = all), and empty the queue.
void rollback_open_transactions();
void deselect_pending_releases(int limit);
void request_discard_all();
// Sends a break on the connection of the request in progress.
void conn_send_break_for_request(SessionRecord* s);

// One poll step while a reply is awaited.
void reply_wait_poll(DbmsConnection* connection, int only_when_waiting_allowed);

}  // namespace brenvox
