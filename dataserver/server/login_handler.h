// The server's side of the login: reads the request on the serving thread,
// leaves the slow part (the connection's own catalog connection, the user
// looked up, the password hashed) to a LoginCheck that runs at once or on
// a pool beside the serving loop, and builds the reply. The password field
// is never logged or kept past its check.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/wire/byte_fields.h"
#include "engine/wire/login_message.h"

namespace dataserver {

class CatalogStore;
class LoginTokens;
class ServerContext;

namespace store {
class Site;
}

// The checking of one login. It touches nothing of the server's but the
// site it opens its catalog connection from, so it may run on any thread;
// its results are read once done() says so.
class LoginCheck {
 public:
  // A resume token that is not all zero is tried before the password, from
  // tokens (which outlives the check).
  LoginCheck(const store::Site& site, std::string user, std::optional<std::string> password,
             brenvox::wire::ResumeToken resume = {}, LoginTokens* tokens = nullptr);
  ~LoginCheck();
  LoginCheck(const LoginCheck&) = delete;
  LoginCheck& operator=(const LoginCheck&) = delete;

  void run();
  bool done() const { return done_.load(std::memory_order_acquire); }
  // The catalog did not open: the login can be neither granted nor refused.
  bool failed() const { return !backend_; }
  const std::string& error() const { return error_; }
  // The user's name as stored, once the password matched; empty otherwise.
  const std::string& granted_user() const { return granted_user_; }
  // The granted user's password is older than the site's rules allow.
  bool password_expired() const { return password_expired_; }
  // The login was granted on a resume token, not on the password.
  bool resumed() const { return resumed_; }
  // The catalog connection the login opened, for the connection to keep.
  std::unique_ptr<CatalogStore> take_backend();

 private:
  const store::Site& site_;
  std::string user_;
  std::optional<std::string> password_;  // nullopt when the field did not unscramble
  brenvox::wire::ResumeToken resume_;
  LoginTokens* tokens_;
  std::unique_ptr<CatalogStore> backend_;
  std::string error_;
  std::string granted_user_;
  bool password_expired_ = false;
  bool resumed_ = false;
  std::atomic<bool> done_{false};
};

struct LoginAttempt {
  brenvox::wire::ByteOrder client_order = brenvox::wire::ByteOrder::little;
  std::shared_ptr<LoginCheck> check;
};

struct LoginOutcome {
  bool accepted = false;
  std::string user;
  bool password_expired = false;
  brenvox::wire::ByteOrder client_order = brenvox::wire::ByteOrder::little;
  std::vector<std::uint8_t> reply;  // the message after the transport area
};

// The request read; nullopt when the message is no well-formed login
// request.
std::optional<LoginAttempt> read_login(const store::Site& site, std::span<const std::uint8_t> message,
                                       LoginTokens* tokens = nullptr);
// The outcome of an attempt whose check is done.
LoginOutcome judge_login(ServerContext& server, const LoginAttempt& attempt, std::uint32_t connection_id);

}  // namespace dataserver
