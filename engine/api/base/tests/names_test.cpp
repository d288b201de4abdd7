/*
 * These tests pin the case-free order and hash of names and the limits of the bounded text
 * functions, using plain and accented letters, overlong input and null.
 */
#include "engine/api/base/names.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvox {
namespace {

TEST(Names, CompareWithoutRegardToCase) {
  EXPECT_EQ(compare_nocase("Select", "SELECT"), 0);
  EXPECT_LT(compare_nocase("abc", "abd"), 0);
  // A name sorts before any longer name it begins.
  EXPECT_LT(compare_nocase("ab", "abc"), 0);
  EXPECT_GT(compare_nocase("abc", "AB"), 0);
  EXPECT_EQ(compare_nocase("\x8A", "\x80"), 0);  // accented pair
  EXPECT_EQ(names_differ("\x9F\xBE", "\x86\xAE"), 0);
}

TEST(Names, HashIgnoresCase) {
  EXPECT_EQ(name_hash(""), 0u);
  EXPECT_EQ(name_hash("customer_code"), name_hash("CUSTOMER_CODE"));
  // One letter is too small to be folded, so the hash is the capital's own code, 65.
  EXPECT_EQ(name_hash("a"), static_cast<std::uint32_t>('A'));
  // Long names exercise the folding of the top four bits.
  EXPECT_EQ(name_hash("a_rather_long_name_for_hashing"), name_hash("A_RATHER_LONG_NAME_FOR_HASHING"));
  EXPECT_EQ(name_hash("a_rather_long_name_for_hashing") & 0xF0000000u, 0u);
}

TEST(Names, BoundedCopies) {
  char name[kNameBuffer];
  // Forty characters are cut to 31, which with the terminator fill the buffer exactly.
  copy_name31(name, std::string(40, 'x').c_str());
  EXPECT_EQ(std::string(name), std::string(31, 'x'));

  char buf[8] = "abc";
  // Three characters are in use, so four of the five fit.
  str_append_bounded(8, buf, "defgh");
  EXPECT_STREQ(buf, "abcdefg");
  str_append_bounded(8, buf, "z");  // already full
  EXPECT_STREQ(buf, "abcdefg");

  EXPECT_EQ(str_length_bounded("abcdef", 4), 4u);
  EXPECT_EQ(is_system_name("SyStEm"), 1);
  EXPECT_EQ(is_system_name(nullptr), 0);
}

}  // namespace
}  // namespace brenvox
