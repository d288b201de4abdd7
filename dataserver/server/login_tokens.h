// Resume tokens: a client that has just logged in with a user's password
// may log that user in once more, soon, without the password's slow hash.
// The engine opens two connections for each program start (its internal
// session and the caller's), both with the same user and password; the
// token issued over the first proves the password for the second. A token
// is random, bound to its user, good for one login and for a short time,
// and never derived from the password.
#pragma once

#include <chrono>
#include <vector>
#include <mutex>
#include <string>

#include "engine/wire/login_message.h"

namespace dataserver {

class LoginTokens {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLifetime{60};
  static constexpr std::size_t kMaxKept = 4096;

  // A fresh token for the user; all zero when no random bytes were to be
  // had (the client then logs in with its password).
  brenvox::wire::ResumeToken issue(const std::string& user, Clock::time_point now = Clock::now());
  // Whether the token was issued for this user and is still good; a good
  // token is used up.
  bool redeem(const brenvox::wire::ResumeToken& token, const std::string& user, Clock::time_point now = Clock::now());

 private:
  struct Grant {
    brenvox::wire::ResumeToken token;
    std::string user;
    Clock::time_point expires;
  };
  void drop_expired(Clock::time_point now);
  std::mutex mutex_;
  std::vector<Grant> grants_;
};

}  // namespace dataserver
