// Resume tokens: one login each, of their own user, within their lifetime.
#include "dataserver/server/login_tokens.h"

#include <gtest/gtest.h>

namespace dataserver {
namespace {

using brenvox::wire::ResumeToken;

// Issues resume tokens from a LoginTokens store and redeems them under varying users and times.
// Times are passed in as arguments, so expiry is tested without sleeping. Each case gets a fresh
// store, so one case's tokens cannot affect another's.
TEST(LoginTokensTest, ATokenIsGoodOnceForItsUserWithinItsLifetime) {
  const auto t0 = LoginTokens::Clock::now();
  // The lifetime's end is exclusive: redeeming at t0 + kLifetime fails, one millisecond earlier
  // succeeds.
  const auto late = t0 + LoginTokens::kLifetime;
  struct Case {
    const char* name;
    const char* user;
    LoginTokens::Clock::time_point at;
    bool good;
  } cases[] = {
      {"its user at once", "op1", t0, true},
      {"its user just before the end", "op1", late - std::chrono::milliseconds(1), true},
      {"its user at the end", "op1", late, false},
      {"another user", "op2", t0, false},
      {"a name differing in case", "OP1", t0, false},
  };
  for (const Case& c : cases) {
    LoginTokens tokens;
    const ResumeToken token = tokens.issue("op1", t0);
    ASSERT_NE(token, ResumeToken{}) << c.name;
    EXPECT_EQ(tokens.redeem(token, c.user, c.at), c.good) << c.name;
    // Whatever the outcome, the token is gone.
    EXPECT_FALSE(tokens.redeem(token, "op1", t0)) << c.name;
  }
}

TEST(LoginTokensTest, OnlyIssuedTokensAreGoodAndEachIsItsOwn) {
  LoginTokens tokens;
  const ResumeToken a = tokens.issue("op1");
  const ResumeToken b = tokens.issue("op1");
  EXPECT_NE(a, b);
  EXPECT_FALSE(tokens.redeem(ResumeToken{}, "op1"));
  ResumeToken forged = a;
  // One flipped bit must be enough to miss; the failed try must also leave a itself redeemable
  // below.
  forged[0] ^= 1;
  EXPECT_FALSE(tokens.redeem(forged, "op1"));
  EXPECT_TRUE(tokens.redeem(b, "op1"));
  EXPECT_TRUE(tokens.redeem(a, "op1"));
}

TEST(LoginTokensTest, ManyUnusedTokensLetTheOldestGo) {
  LoginTokens tokens;
  const auto t0 = LoginTokens::Clock::now();
  const ResumeToken first = tokens.issue("op1", t0);
  ResumeToken last{};
  // With first, this issues kMaxKept + 1 tokens, one too many; the later timestamp makes first the
  // sole oldest.
  for (std::size_t i = 0; i < LoginTokens::kMaxKept; ++i) last = tokens.issue("op1", t0 + std::chrono::milliseconds(1));
  // Shows eviction rather than expiry only while kLifetime exceeds 2 ms.
  EXPECT_FALSE(tokens.redeem(first, "op1", t0 + std::chrono::milliseconds(2)));
  EXPECT_TRUE(tokens.redeem(last, "op1", t0 + std::chrono::milliseconds(2)));
}

}  // namespace
}  // namespace dataserver
