// The login scrambler: layout of the field, the half-swap permutation, and
// the round trip through the dataserver's reversal.
#include "engine/wire/login_scramble.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace brenvox::wire {
namespace {

using Field = std::array<std::uint8_t, kLoginPasswordField>;

// Computed noise keeps a failure repeatable. Since 101 is odd, the twelve bytes of a field all
// differ, and since 37 is odd, the seeds 0 to 63 give 64 different last bytes, the one that serves
// as key.
Field noise_from(std::uint8_t seed) {
  Field n;
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = static_cast<std::uint8_t>(seed * 37 + i * 101 + 7);
  return n;
}

TEST(LoginScramble, PermuteHalvesOfFiveBytes) {
  std::string s = "abcde";
  permute_halves(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
  EXPECT_EQ(s, "edcba");
}

TEST(LoginScramble, UnpermuteUndoesPermuteForEveryLength) {
  // The range covers the empty text and both odd and even lengths; an odd length cannot be split
  // into equal halves.
  for (std::size_t m = 0; m <= 40; ++m) {
    std::string original;
    for (std::size_t i = 0; i < m; ++i) original += static_cast<char>('A' + i);
    std::string s = original;
    permute_halves(reinterpret_cast<std::uint8_t*>(s.data()), m);
    unpermute_halves(reinterpret_cast<std::uint8_t*>(s.data()), m);
    EXPECT_EQ(s, original) << m;
  }
}

TEST(LoginScramble, EmptyTextGivesTwoByteBlockAndCheckByte) {
  const Field noise = noise_from(3);
  Field field;
  scramble_login_text("", noise, field);
  // For seed 3 the last noise byte is (111 + 1111 + 7) mod 256 = 205. The check byte is the
  // complement of block size plus key: 2 + 205 = 207 gives 48.
  const std::uint8_t key = noise.back();
  EXPECT_EQ(field[kLoginPasswordField - 1], key);
  EXPECT_EQ(field[kLoginPasswordField - 2], static_cast<std::uint8_t>(~(2 + key)));
  // Outside the block at (12 - 4) / 2 = 4 the padding is the noise.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(field[i], noise[i]) << i;
  for (std::size_t i = 6; i < kLoginPasswordField - 2; ++i) EXPECT_EQ(field[i], noise[i]) << i;
  EXPECT_EQ(unscramble_login_text(field), "");
}

TEST(LoginScramble, RoundTripOfEveryLengthThatFits) {
  const std::string texts[] = {"", "a", "pw", "abc", "Acqua", "op1pw!", "\x80\xff\x01xyz", "seven77", "eightchr"};
  for (const std::string& text : texts) {
    for (std::uint8_t seed = 0; seed < 64; ++seed) {
      Field field;
      scramble_login_text(text.c_str(), noise_from(seed), field);
      EXPECT_EQ(unscramble_login_text(field), text) << text << " seed " << int{seed};
    }
  }
}

TEST(LoginScramble, SameTextDiffersWithOtherNoise) {
  Field a, b;
  scramble_login_text("secret", noise_from(1), a);
  scramble_login_text("secret", noise_from(2), b);
  EXPECT_NE(a, b);
}

TEST(LoginScramble, LongerTextIsCutAndNeverWritesOutsideTheField) {
  std::array<std::uint8_t, kLoginPasswordField + 2> guarded;
  guarded.fill(0xAA);
  std::span<std::uint8_t> field(guarded.data() + 1, kLoginPasswordField);
  // Ten characters go in and eight come back. The field is bytes 1 to 12 of 14, so writing one
  // byte too far on either side changes a guard.
  scramble_login_text("0123456789", noise_from(9), field);
  EXPECT_EQ(guarded.front(), 0xAA);
  EXPECT_EQ(guarded.back(), 0xAA);
  EXPECT_EQ(unscramble_login_text(field), "01234567");
}

TEST(LoginScramble, ReversalRefusesACheckByteThatDoesNotFit) {
  Field field = noise_from(5);
  const std::uint8_t key = field.back();
  // A block has at least the two bytes of an empty text and at most the ten in front of the check
  // byte and key, so 0 and 1 are too small and 11 and 200 too large.
  for (int block : {0, 1, 11, 200}) {
    field[kLoginPasswordField - 2] = static_cast<std::uint8_t>(~(block + key));
    EXPECT_FALSE(unscramble_login_text(field)) << block;
  }
}

}  // namespace
}  // namespace brenvox::wire
