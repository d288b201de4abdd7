// Login requests and replies on the engine's side.
#include "engine/net/login_exchange.h"

#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include <strings.h>

#include "engine/base/error_codes.h"
#include "engine/net/connect_options.h"
#include "engine/net/protocol_numbers.h"
#include "platform/clock/clock.h"

namespace brenvox::net {
namespace {


constexpr std::size_t kOptionTextMax = 32;
constexpr std::size_t kComputerNameMax = 15;
constexpr const char* kUnknownClient = "<Unknown>";

// The flag is kept apart from the status because a status of 0 means success and could not tell a
// finished exchange from one still running.
struct Exchange {
  bool done = false;
  StatusWord status = 0;
};

// Serves both the open and the login request; user_data must point to the Exchange being waited
// for. The buffer and length are ignored, since dbms_login reads the reply from its own array.
void exchange_done(std::uint32_t, void* user_data, StatusWord status, std::uint8_t*, std::uint32_t) {
  auto* e = static_cast<Exchange*>(user_data);
  e->done = true;
  e->status = status;
}

// Polls until the exchange is done or the time limit has passed.
bool wait_for(Exchange* e) {
  const std::uint32_t deadline = clock_tick() + protocol_settings().wait_limit_ms;
  // The flag is tested before the clock, so an exchange completed by the last poll counts even if
  // that poll ran past the deadline.
  while (!e->done) {
    if (tick_reached(clock_tick(), deadline)) return false;
    cl_idle_poll(true);
  }
  return true;
}

// Negative as every engine error is: 0 becomes "reported zero".
ErrorCode negative(std::uint16_t low) {
  // The sign is forced: 5 and -5 both give -5.
  const auto c = static_cast<ErrorCode>(low);
  if (c == 0) return err::kServerReportedZero;
  return c > 0 ? static_cast<ErrorCode>(-c) : c;
}

}  // namespace

void scramble_password(const char* password, std::array<std::uint8_t, wire::kLoginPasswordField>* out) {
  std::array<std::uint8_t, wire::kLoginPasswordField> noise{};
  std::size_t have = 0;
  // getrandom may return fewer bytes than asked for; the next call goes on after those already
  // held. A failed call adds nothing and is repeated.
  while (have < noise.size()) {
    const ssize_t n = getrandom(noise.data() + have, noise.size() - have, 0);
    if (n > 0) have += static_cast<std::size_t>(n);
  }
  wire::scramble_login_text(password, noise, *out);
  explicit_bzero(noise.data(), noise.size());
}

void fill_login_options(wire::LoginRequest* r, const char* options) {
  const std::string s = connect_option(options, 's', kOptionTextMax);
  // Only the single letter counts: "a" or "A" sets the flag, "ab" or an empty value does not.
  r->single_flag = s.size() == 1 && (s[0] == 'a' || s[0] == 'A');
  r->client_name = connect_option(options, 'c', kOptionTextMax);
  if (r->client_name.empty()) {
    // The name falls back from the option to the host name, then to the fixed text. The array is
    // one byte longer than gethostname may fill, so its last zero always ends the string.
    char host[kComputerNameMax + 1] = {};
    r->client_name = gethostname(host, sizeof host - 1) == 0 && host[0] ? host : kUnknownClient;
  }
  r->app_text = connect_option(options, 'a', kOptionTextMax);
  r->ident_text = connect_option(options, 'i', kOptionTextMax);
  r->options = options ? options : "";
}

// The request is taken by value, so the wipes below act on this function's own copy. The result's
// connection stays 0 on every path that returns an error.
LoginResult dbms_login(const char* server, const char* protocol, wire::LoginRequest request,
                       ConnectionCompletion oob_routine, void* oob_user_data) {
  LoginResult out;
  out.origin = wire::ErrorOrigin::network;
  Exchange open;
  std::uint32_t number = 0;
  // The first failure wins: an error from the call itself, then the time limit, then the status
  // the completion brought.
  StatusWord s = conn_open(&number, protocol, server, request.options.c_str(), exchange_done, &open);
  if (!s && !wait_for(&open)) s = protocol_error_word(protocol_number(protocol), err::kConnectionLost);
  if (!s) s = open.status;
  if (s) {
    // A refusal has been closed and released by the manager's poll step.
    if (connection_record(number)) conn_close(number);
    out.error = s;
    return out;
  }

  std::vector<std::uint8_t> message = wire::build_login_request(request, wire::host_order());
  explicit_bzero(request.password.data(), request.password.size());
  explicit_bzero(request.resume.data(), request.resume.size());
  std::array<std::uint8_t, wire::kLoginReplyBytes> reply{};
  // The buffer starts as a "done" reply carrying kNoLoginReply. Left all zero, it would have no
  // error and no error kind, and a request that completed without a reply would pass for a
  // successful login.
  wire::LoginReply preset;
  preset.origin = static_cast<std::uint8_t>(wire::ErrorOrigin::network);
  preset.error_word = wire::make_status_word(0, err::kNoLoginReply);
  preset.kind = static_cast<std::uint8_t>(wire::ReplyKind::done);
  wire::write_login_reply(reply, preset);

  Exchange exchange;
  s = conn_send_request(number, message.data(), static_cast<std::uint32_t>(message.size()), reply.data(),
                        static_cast<std::uint32_t>(reply.size()), exchange_done, &exchange, true);
  if (!s && !wait_for(&exchange)) s = protocol_error_word(protocol_number(protocol), err::kConnectionLost);
  if (!s) s = exchange.status;
  // Wiped before the status is tested, so that failure and success both pass through here.
  explicit_bzero(message.data(), message.size());
  if (s) {
    conn_close(number);
    out.error = s;
    return out;
  }

  out.reply = wire::read_login_reply(reply);
  out.error = out.reply.error_word;
  out.origin = static_cast<wire::ErrorOrigin>(out.reply.origin);
  const std::uint8_t kind = out.reply.kind ? out.reply.kind : out.reply.alternate_kind;
  // The kind is consulted only when the reply's own error word is 0. The cast keeps the low 16
  // bits, so 0x10005 becomes 5 and then -5; a low half of 0 still yields an error.
  if (!out.error && kind == static_cast<std::uint8_t>(wire::ReplyKind::error_word)) {
    out.error = wire::make_status_word(0, negative(static_cast<std::uint16_t>(out.reply.error_24)));
    out.origin = wire::ErrorOrigin::server;
  } else if (!out.error && kind == static_cast<std::uint8_t>(wire::ReplyKind::error_detail)) {
    out.error = wire::make_status_word(static_cast<ErrorCode>(out.reply.word_28), negative(out.reply.value_26));
    out.origin = wire::ErrorOrigin::server;
  }
  // The routine is installed only once the login is accepted; if that fails, the connection is
  // closed like a refused one.
  if (!out.error) out.error = conn_set_oob_routine(number, oob_routine, oob_user_data);
  if (out.error) {
    conn_close(number);
    return out;
  }
  out.connection = number;
  return out;
}

}  // namespace brenvox::net
