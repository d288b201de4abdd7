// Login requests.
#include "dataserver/server/login_handler.h"

#include <string.h>

#include "dataserver/accounts/password_hash.h"
#include "dataserver/accounts/password_rules.h"
#include "dataserver/server/login_tokens.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/site/catalog_store.h"
#include "dataserver/store/site/site.h"
#include "engine/base/error_codes.h"
#include "engine/datetime/storage.h"
#include "engine/wire/login_message.h"
#include "engine/wire/message_header.h"
#include "engine/wire/protocol_errors.h"
#include "platform/clock/clock.h"

namespace dataserver {

using namespace brenvox::wire;

namespace {

// A login passes through three steps: read_login() parses the message into a LoginCheck, run()
// looks the user up and proves the password or the resume token, and judge_login() turns the
// result into a reply. run() is the slow step and may be on another thread, so its results may be
// read only after done_ is seen set. An empty granted user is the one sign of refusal, and
// passwords and tokens are wiped once they have been used.
std::vector<std::uint8_t> accepted_reply(ServerContext& server, std::uint32_t connection_id, bool same_order,
                                         const ResumeToken& resume) {
  LoginReply r;
  r.resume = resume;
  r.same_order = same_order;
  r.kind = static_cast<std::uint8_t>(ReplyKind::done);
  r.word_28 = connection_id;
  r.revision = kServerRevision;
  brenvox::timestamp_to_bytes(brenvox::clock_ms(), r.login_time.data());
  r.brand = kServerBrand;
  r.zone = server.zone();
  std::array<std::uint8_t, kLoginReplyBytes> buffer{};
  write_login_reply(buffer, r);
  // The reply is laid out with its transport bytes, which are cut off here.
  return {buffer.begin() + kMessageTransportBytes, buffer.end()};
}

}  // namespace

LoginCheck::LoginCheck(const store::Site& site, std::string user, std::optional<std::string> password,
                       ResumeToken resume, LoginTokens* tokens)
    : site_(site), user_(std::move(user)), password_(std::move(password)), resume_(resume), tokens_(tokens) {}

LoginCheck::~LoginCheck() {
  // Covers a check that was dropped before it ran; after run() this wipes again, harmlessly.
  if (password_) explicit_bzero(password_->data(), password_->size());
  explicit_bzero(resume_.data(), resume_.size());
}

void LoginCheck::run() {
  backend_ = site_.open_catalog(&error_);
  const std::optional<UserRecord> user = backend_ ? backend_->find_user(user_) : std::nullopt;
  // Unknown users and bad fields cost a full hash too, and all refusals read
  // alike, so that a client learns nothing about which names exist.
  resumed_ = user && tokens_ && tokens_->redeem(resume_, user->name);
  // A redeemed token skips the hash. A missing password is hashed as an empty one, and an unknown
  // user as a null hash.
  const bool matched =
      resumed_ || password_matches(password_ ? std::string_view(*password_) : std::string_view(),
                                   user ? &user->password_hash : nullptr);
  // A match alone doesn't do: the empty text that stood in for an unreadable password must not
  // grant anything, so a real password or a redeemed token is required as well.
  if (matched && (password_ || resumed_) && user) {
    // Takes the name from the user's record, not as the client sent it.
    granted_user_ = user->name;
    // The server's administrators keep their rights: the rules are the
    // operators'.
    if (const auto rules = user->dba ? std::nullopt : backend_->password_rules())
      password_expired_ = dataserver::password_expired(*rules, backend_->password_set_day(user->name), password_day_today());
  }
  if (password_) explicit_bzero(password_->data(), password_->size());
  explicit_bzero(resume_.data(), resume_.size());
  // The release store comes last, so a thread that sees done_ with an acquire load also sees the
  // results above.
  done_.store(true, std::memory_order_release);
}

// Gives the catalog connection opened by run() away, so it can be taken once.
std::unique_ptr<CatalogStore> LoginCheck::take_backend() { return std::move(backend_); }

std::optional<LoginAttempt> read_login(const store::Site& site, std::span<const std::uint8_t> message,
                                       LoginTokens* tokens) {
  auto parsed = parse_login_request(message);
  if (!parsed) return std::nullopt;
  LoginAttempt attempt;
  attempt.client_order = parsed->client_order;
  // An unreadable password doesn't end the login here; it travels on as no value and is refused in
  // run() after the usual hash.
  std::optional<std::string> password = unscramble_login_text(parsed->request.password);
  attempt.check = std::make_shared<LoginCheck>(site, parsed->request.user, std::move(password),
                                               parsed->request.resume, tokens);
  // The check holds its own copy of the token, so this one can go.
  explicit_bzero(parsed->request.resume.data(), parsed->request.resume.size());
  return attempt;
}

LoginOutcome judge_login(ServerContext& server, const LoginAttempt& attempt, std::uint32_t connection_id) {
  LoginOutcome out;
  out.client_order = attempt.client_order;
  if (attempt.check->granted_user().empty()) {
    out.reply = error_reply(brenvox::err::kInvalidLogin);
    return out;
  }
  out.accepted = true;
  out.user = attempt.check->granted_user();
  out.password_expired = attempt.check->password_expired();
  // A token proves a password once: a login made on one gets none.
  const ResumeToken resume =
      attempt.check->resumed() ? ResumeToken{} : server.login_tokens().issue(out.user);
  // The same order is reported only if the client's order equals the host's and the server isn't
  // set to act as a big-endian peer.
  out.reply = accepted_reply(server, connection_id,
                             attempt.client_order == host_order() && !server.settings().big_endian_peer, resume);
  return out;
}

}  // namespace dataserver
