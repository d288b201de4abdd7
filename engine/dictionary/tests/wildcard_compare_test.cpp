// Wildcard patterns of DESCRIBE.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/dictionary/dictionary_lookups.h"

namespace brenvox::dictionary {
namespace {

// A result of 0 is a match; otherwise the sign orders pattern against name, so "ab" sorts before
// "abc" and gives -1, while "*X" against an empty name gives 1. Case counts. With exact set, "*"
// and "?" are ordinary characters, so "a*" matches only a name spelled "a*".
TEST(WildcardCompare, Patterns) {
  const struct {
    const char* pattern;
    const char* name;
    bool exact;
    int result;
  } cases[] = {
      {"A*", "Apple", false, 0},      {"A*", "ABC", false, 0},        {"A*", "bA", false, -1},
      {"*X", "boX", false, 0},        {"*X", "Xbo", false, -1},       {"*X", "", false, 1},
      {"?", "a", false, 0},           {"?", "ab", false, -1},         {"?", "", false, 1},
      {"a?c", "abc", false, 0},       {"a*c*e", "abcde", false, 0},   {"a*z*e", "abcde", false, -1},
      {"a**", "abc", false, -1},      {"*", "", false, 0},            {"abc", "abc", false, 0},
      {"abc", "abd", false, -1},      {"abd", "abc", false, 1},       {"ab", "abc", false, -1},
      {"abc", "ab", false, 1},        {"Abc", "abc", false, -1},      {"A*", "Apple", true, -1},
      {"a*", "a*", true, 0},          {"a?", "ab", true, -1},         {"*", "", true, 1},
  };
  // Both lengths are passed explicitly, pattern first; swapping the two pairs would flip the
  // expected signs.
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_compare(std::strlen(c.pattern), c.pattern, std::strlen(c.name), c.name, c.exact), c.result)
        << c.pattern << " " << c.name << " " << c.exact;
}

}  // namespace
}  // namespace brenvox::dictionary
