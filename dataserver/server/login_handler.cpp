// Login requests.
#include "dataserver/server/login_handler.h"

#include <string.h>

#include "dataserver/server/password_hash.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/site/catalog_store.h"
#include "engine/base/error_codes.h"
#include "engine/datetime/storage.h"
#include "engine/wire/login_message.h"
#include "engine/wire/message_header.h"
#include "engine/wire/protocol_errors.h"
#include "platform/clock/clock.h"

namespace dataserver {

using namespace brenvox::wire;

namespace {

std::vector<std::uint8_t> accepted_reply(ServerContext& server, std::uint32_t connection_id, bool same_order) {
  LoginReply r;
  r.same_order = same_order;
  r.kind = static_cast<std::uint8_t>(ReplyKind::done);
  r.word_28 = connection_id;
  r.revision = kServerRevision;
  brenvox::timestamp_to_bytes(brenvox::clock_ms(), r.login_time.data());
  r.brand = kServerBrand;
  r.zone = server.zone();
  std::array<std::uint8_t, kLoginReplyBytes> buffer{};
  write_login_reply(buffer, r);
  return {buffer.begin() + kMessageTransportBytes, buffer.end()};
}

}  // namespace

std::optional<LoginOutcome> handle_login(ServerContext& server, CatalogStore& backend, std::uint32_t connection_id,
                                         std::span<const std::uint8_t> message) {
  auto parsed = parse_login_request(message);
  if (!parsed) return std::nullopt;
  LoginOutcome out;
  out.client_order = parsed->client_order;
  std::optional<std::string> password = unscramble_login_text(parsed->request.password);
  const std::optional<UserRecord> user = backend.find_user(parsed->request.user);
  // Unknown users and bad fields cost a full hash too, and all refusals read
  // alike, so that a client learns nothing about which names exist.
  const bool ok = password_matches(password ? std::string_view(*password) : std::string_view(), user ? &user->password_hash : nullptr) &&
                  password && user;
  if (password) explicit_bzero(password->data(), password->size());
  if (!ok) {
    out.reply = error_reply(brenvox::err::kInvalidLogin);
    return out;
  }
  out.accepted = true;
  out.user = user->name;
  out.reply = accepted_reply(server, connection_id,
                             parsed->client_order == host_order() && !server.settings().big_endian_peer);
  return out;
}

}  // namespace dataserver
