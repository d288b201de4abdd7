// One client connection of a dataserver, whatever carries it: the order of
// its messages (acceptance word, first message, login, requests), its login
// state and its own backend connection. Every byte it is given comes from
// the client and is checked before use; a message that breaks the protocol
// ends this connection only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataserver/query/kept_records.h"
#include "dataserver/server/lock_wait.h"
#include "dataserver/server/peer_link.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/row_layout.h"
#include "engine/wire/session_formats.h"

namespace dataserver {

class CatalogStore;
class ConnectionDatabases;
struct LoginAttempt;
class LongValueStore;
class OpenSelects;
class ServerContext;

class ServerConnection {
 public:
  // category: the protocol family of the transport, the high half of the
  // status words this connection sends.
  ServerConnection(ServerContext& server, PeerLink& link, brenvox::ErrorCode category);
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Sends the acceptance word and the first message.
  void accept();
  // Handles one message; false when it breaks the protocol and the
  // transport is to close the connection.
  bool receive(Stream stream, std::span<const std::uint8_t> message);
  // True once the connection has nothing more to do than send what is
  // queued (a refused login).
  bool finished() const { return finished_; }
  // True once the client has sent its login, whether or not it is judged.
  bool login_sent() const { return backend_ || pending_login_ || finished_; }
  // Answers the login once the pool has checked its password.
  void finish_login_check();
  // Tells the client out of band that the server ends the connection.
  void terminate(brenvox::ErrorCode reason);
  // True while a request waits for a lock another connection holds (only
  // over a transport whose loop retries it); retry_waiting tries it again
  // and answers it, and the requests that came after it, once it gets the
  // lock or its lock wait is over.
  bool waiting() const { return !waiting_.empty(); }
  void retry_waiting();
  // The tick at which the waiting request first met the lock.
  std::uint32_t waiting_since() const { return waiting_since_; }

  std::uint32_t id() const { return id_; }
  bool logged_in() const { return backend_ != nullptr; }
  // The client's wait for a reply that bounds the work on each request; 0
  // for none (see PeerLink).
  std::uint32_t reply_wait_ms() const { return link_.reply_wait_ms(); }
  const std::string& user() const { return user_; }
  // The user's password is past the site's rules: the connection may read
  // and renew it, nothing else, until it does.
  bool password_expired() const { return password_expired_; }
  void password_renewed() { password_expired_ = false; }
  // The client's byte order, found at the login: its requests are read in it.
  brenvox::wire::ByteOrder client_order() const { return client_order_; }
  // The server, the connection's own backend connection (logged in only)
  // and the reply the test verb keeps for the next request.
  ServerContext& server() { return server_; }
  CatalogStore& backend() { return *backend_; }
  std::vector<std::uint8_t>& held_test_reply() { return held_test_reply_; }
  // The DAL databases this connection has open and their backend handles.
  ConnectionDatabases& databases() { return *databases_; }
  // The SELECTs whose rows are still being read, and prepared statements.
  OpenSelects& open_selects() { return *open_selects_; }
  // The long values it uploaded and its rows carried.
  LongValueStore& long_values() { return *long_values_; }
  // The columns of the row reply being answered, which a client of the
  // other byte order gets its rows converted by.
  void set_reply_columns(std::vector<brenvox::ColumnDescriptor> columns) { reply_columns_ = std::move(columns); }
  // The SELECT records whose translation a later request may find by its
  // bytes alone.
  std::vector<query::KeptRecord>& kept_records() { return kept_records_; }

 private:
  bool receive_in_band(std::span<const std::uint8_t> message);
  // Runs one request and sends its reply; false, with nothing sent, when it
  // met a lock that the transport's loop is to retry within its wait.
  bool answer(std::span<const std::uint8_t> request, const LockWait& wait);
  bool receive_login(std::span<const std::uint8_t> message);
  void answer_login(const LoginAttempt& attempt);

  ServerContext& server_;
  PeerLink& link_;
  brenvox::ErrorCode category_;
  std::uint32_t id_;
  std::unique_ptr<CatalogStore> backend_;  // set once logged in
  // A login that the pool checks.
  std::unique_ptr<LoginAttempt> pending_login_;
  std::string user_;
  bool password_expired_ = false;
  brenvox::wire::ByteOrder client_order_ = brenvox::wire::host_order();
  bool finished_ = false;
  std::vector<std::uint8_t> held_test_reply_;
  // The formats the session sent last: SQL the store keeps (a view, a
  // rule) runs by them, also while later requests fetch its rows.
  std::optional<brenvox::wire::SessionFormats> session_formats_;
  std::vector<query::KeptRecord> kept_records_;
  // The request waiting for a lock, then those that came after it, in order.
  std::deque<std::vector<std::uint8_t>> waiting_;
  std::optional<LockWait> head_wait_;
  std::uint32_t waiting_since_ = 0;
  // Statements end before the handles they run on close.
  std::unique_ptr<ConnectionDatabases> databases_;
  std::unique_ptr<OpenSelects> open_selects_;
  std::unique_ptr<LongValueStore> long_values_;
  std::vector<brenvox::ColumnDescriptor> reply_columns_;
};

// The 4-byte acceptance word that refuses a connection before it starts
// (for example when the server is full).
std::vector<std::uint8_t> acceptance_refusal(brenvox::ErrorCode category, brenvox::ErrorCode code);

}  // namespace dataserver
