// A client connection's protocol, independent of the transport.
#include "dataserver/server/server_connection.h"

#include "dataserver/server/backend_codes.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/login_checks.h"
#include "dataserver/server/login_handler.h"
#include "dataserver/server/long_value_store.h"
#include "dataserver/server/open_selects.h"
#include "dataserver/server/peer_byte_order.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/request_dispatch.h"
#include "dataserver/server/server_context.h"
#include "dataserver/query/session_conversions.h"
#include "dataserver/store/conversion_warnings.h"
#include "dataserver/store/site/catalog_store.h"
#include "engine/base/error_codes.h"
#include "engine/wire/message_header.h"
#include "engine/wire/oob_message.h"
#include "engine/wire/opcodes.h"
#include "platform/clock/clock.h"

namespace dataserver {

using namespace brenvox::wire;

namespace {

constexpr std::size_t kAcceptanceWordBytes = 4;
// The smallest request after the login: the header up to its form byte.
constexpr std::size_t kRequestHeaderBytes = kRequestFormOffset + 1 - kMessageTransportBytes;
constexpr std::size_t kMostWaitingRequests = 16;

// Requests after which a lock this connection held may be free: the ends
// of a transaction, and changes, which release theirs at once outside one.
bool may_release_locks(std::uint8_t kind) {
  using namespace brenvox::op;
  return kind == kCommit || kind == kRollback || kind == kUpdate || kind == kDelete || kind == kInsert;
}

// An out-of-band layout message without payload, as sent (after the
// transport area).
std::vector<std::uint8_t> oob_bytes(OobKind kind, std::uint32_t code) {
  std::uint8_t buffer[kOobPayloadOffset];
  write_oob_message(buffer, kind, code);
  return {buffer + kMessageTransportBytes, buffer + kOobPayloadOffset};
}

}  // namespace

std::vector<std::uint8_t> acceptance_refusal(brenvox::ErrorCode category, brenvox::ErrorCode code) {
  std::vector<std::uint8_t> word(kAcceptanceWordBytes);
  store_u32(word.data(), make_status_word(category, code), ByteOrder::big);
  return word;
}

ServerConnection::ServerConnection(ServerContext& server, PeerLink& link, brenvox::ErrorCode category)
    : server_(server),
      link_(link),
      category_(category),
      id_(server.next_connection_id()),
      databases_(std::make_unique<ConnectionDatabases>(server.site())),
      open_selects_(std::make_unique<OpenSelects>()),
      long_values_(std::make_unique<LongValueStore>(
          LongValueCaps{server.settings().max_long_value_bytes, server.settings().max_long_value_store_bytes})) {}

// Its backend connections close with it, and with them its transactions.
ServerConnection::~ServerConnection() { server_.note_lock_release(); }

void ServerConnection::accept() {
  link_.send(Stream::in_band, std::vector<std::uint8_t>(kAcceptanceWordBytes, 0));
  // Any first message but a terminate tells the client it may log in.
  link_.send(Stream::in_band, oob_bytes(OobKind::text, 0));
}

bool ServerConnection::receive(Stream stream, std::span<const std::uint8_t> message) {
  if (stream == Stream::in_band) return receive_in_band(message);
  // Out of band the client sends only breaks. Requests are answered before
  // the next message is read, so a break finds nothing left to stop; a
  // message too short for kind and code breaks the protocol.
  return message.size() + kMessageTransportBytes >= kOobPayloadOffset;
}

bool ServerConnection::receive_login(std::span<const std::uint8_t> message) {
  // The client waits for the answer to its login before it sends more.
  if (pending_login_) return false;
  auto attempt = read_login(server_.site(), message, &server_.login_tokens());
  if (!attempt) return false;
  LoginChecks* checks = link_.login_checks();
  if (!checks) {
    attempt->check->run();
    answer_login(*attempt);
    return true;
  }
  if (!checks->submit(link_.peer_address(), attempt->check)) {
    server_.log("connection %u: login refused, its address has too many waiting", id_);
    link_.send(Stream::in_band, error_reply(brenvox::err::kNoConnectionsAvailable));
    finished_ = true;
    return true;
  }
  pending_login_ = std::make_unique<LoginAttempt>(std::move(*attempt));
  return true;
}

void ServerConnection::finish_login_check() {
  if (!pending_login_ || !pending_login_->check->done()) return;
  const std::unique_ptr<LoginAttempt> attempt = std::move(pending_login_);
  answer_login(*attempt);
}

void ServerConnection::answer_login(const LoginAttempt& attempt) {
  if (attempt.check->failed()) {
    server_.log("connection %u: %s", id_, attempt.check->error().c_str());
    link_.send(Stream::in_band, error_reply(brenvox::err::kResourcesUnavailable));
    finished_ = true;
    return;
  }
  LoginOutcome outcome = judge_login(server_, attempt, id_);
  link_.send(Stream::in_band, std::move(outcome.reply));
  if (!outcome.accepted) {
    // One try per connection: the client closes after a refusal anyway.
    server_.log("connection %u: login refused", id_);
    finished_ = true;
    return;
  }
  user_ = outcome.user;
  client_order_ = outcome.client_order;
  password_expired_ = outcome.password_expired;
  backend_ = attempt.check->take_backend();
  server_.log("connection %u: %s logged in%s", id_, user_.c_str(), attempt.check->resumed() ? " on a resume token" : "");
}

bool ServerConnection::receive_in_band(std::span<const std::uint8_t> message) {
  if (finished_) return false;
  if (!backend_) return receive_login(message);
  if (message.size() < kRequestHeaderBytes) return false;
  std::vector<std::uint8_t> decoded;
  if (server_.settings().big_endian_peer) {
    decoded.assign(message.begin(), message.end());
    if (!request_from_big_endian(decoded)) return false;
    message = decoded;
  }
  if (!waiting_.empty()) {
    // The client sends one request at a time; a few more (releases) may
    // ride behind one that waits, but never an unbounded queue.
    if (waiting_.size() >= kMostWaitingRequests) return false;
    waiting_.emplace_back(message.begin(), message.end());
    return true;
  }
  const std::uint32_t now = brenvox::clock_tick();
  const LockWait wait(*this, message, now);
  if (!answer(message, wait)) {
    waiting_.emplace_back(message.begin(), message.end());
    head_wait_ = wait;
    waiting_since_ = now;
  }
  return true;
}

void ServerConnection::retry_waiting() {
  while (!waiting_.empty()) {
    if (!head_wait_) {
      waiting_since_ = brenvox::clock_tick();
      head_wait_ = LockWait(*this, waiting_.front(), waiting_since_);
    }
    if (!answer(waiting_.front(), *head_wait_)) return;
    waiting_.pop_front();
    head_wait_.reset();
  }
}

bool ServerConnection::answer(std::span<const std::uint8_t> message, const LockWait& wait) {
  const std::uint8_t kind = message[kRequestKindOffset - kMessageTransportBytes];
  const bool loop_retries = link_.waits_for_locks_in_loop();
  const std::uint32_t left = wait.remaining_ms(brenvox::clock_tick());
  std::vector<std::uint8_t> reply;
  if (!held_test_reply_.empty()) {
    reply.swap(held_test_reply_);
  } else {
    databases_->set_lock_wait(loop_retries ? 0 : left);
    if (auto sent = brenvox::wire::request_session_formats(message)) session_formats_ = std::move(sent);
    const query::SessionFormatsScope formats(session_formats_ ? &*session_formats_ : nullptr);
    (void)store::take_conversion_warning();  // one left by a request that failed
    reply = request_handler(kind, password_expired_)(*this, message);
    with_warning(reply, store::take_conversion_warning());
    // A request refused for a lock has changed nothing, so it can run again.
    if (loop_retries && left > 0 && reply_error_code(reply) == brenvox::err::kLocked) return false;
    if (may_release_locks(kind)) server_.note_lock_release();
  }
  // The client sized its buffer; a reply that does not fit is refused with
  // an error word, the smallest reply, rather than cut.
  const std::uint32_t capacity = load_u32(message.data() + (kRequestCapacityOffset - kMessageTransportBytes), client_order_);
  if (reply.size() > capacity && reply.size() > kReplyBodyOffset - kMessageTransportBytes)
    reply = error_reply(brenvox::err::kReceiveBufferTooSmall);
  if (server_.settings().big_endian_peer) reply = reply_to_big_endian(std::move(reply), reply_columns_);
  reply_columns_.clear();
  link_.send(Stream::in_band, std::move(reply));
  return true;
}

void ServerConnection::terminate(brenvox::ErrorCode reason) {
  link_.send(Stream::out_of_band, oob_bytes(OobKind::terminate, make_status_word(category_, reason)));
}

}  // namespace dataserver
