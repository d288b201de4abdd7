// Resume tokens of accepted logins.
#include "dataserver/server/login_tokens.h"

#include <string.h>
#include <sys/random.h>

#include <algorithm>

namespace dataserver {
namespace {

bool is_zero(const brenvox::wire::ResumeToken& t) {
  return std::all_of(t.begin(), t.end(), [](std::uint8_t b) { return b == 0; });
}

// Compares every byte, so that the time taken tells nothing of a prefix.
bool same_token(const brenvox::wire::ResumeToken& a, const brenvox::wire::ResumeToken& b) {
  std::uint8_t diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

void LoginTokens::drop_expired(Clock::time_point now) {
  std::erase_if(grants_, [now](const Grant& g) { return g.expires <= now; });
}

brenvox::wire::ResumeToken LoginTokens::issue(const std::string& user, Clock::time_point now) {
  brenvox::wire::ResumeToken token{};
  std::size_t have = 0;
  while (have < token.size()) {
    const ssize_t n = getrandom(token.data() + have, token.size() - have, GRND_NONBLOCK);
    if (n <= 0) return {};
    have += static_cast<std::size_t>(n);
  }
  if (is_zero(token)) return {};
  std::lock_guard lock(mutex_);
  drop_expired(now);
  // Unused tokens of many logins are let go, oldest first in effect: a
  // client that misses its token pays for the password again, no more.
  if (grants_.size() >= kMaxKept) {
    auto oldest = std::min_element(grants_.begin(), grants_.end(),
                                   [](const Grant& a, const Grant& b) { return a.expires < b.expires; });
    grants_.erase(oldest);
  }
  grants_.push_back(Grant{token, user, now + kLifetime});
  return token;
}

bool LoginTokens::redeem(const brenvox::wire::ResumeToken& token, const std::string& user, Clock::time_point now) {
  if (is_zero(token)) return false;
  std::lock_guard lock(mutex_);
  drop_expired(now);
  const auto found = std::find_if(grants_.begin(), grants_.end(), [&](const Grant& g) { return same_token(g.token, token); });
  if (found == grants_.end()) return false;
  // Used up whoever presents it, so that a token seen with another user's
  // name is no longer good for its own either.
  const bool same_user = found->user == user;
  explicit_bzero(found->token.data(), found->token.size());
  grants_.erase(found);
  return same_user;
}

}  // namespace dataserver
