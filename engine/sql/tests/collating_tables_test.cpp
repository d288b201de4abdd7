// Collating tables from their elements: weights by element, ranks by the
// order of naming, the characters not named after them, and repeats.
#include "engine/sql/collating_tables.h"

#include <gtest/gtest.h>

#include "engine/base/error_codes.h"

namespace brenvox {
namespace {

// Checks the table that build_collating_table fills from a list of elements. The table holds a
// weight for each character code and, from kRanks on, a rank: characters of one element share a
// weight, but their ranks differ.
constexpr std::size_t kRanks = 256;

// Elements "ab" and "c" use weights 1 and 2 and ranks 1 to 3. The 252 other codes above 0 follow
// in code order, so code 1 gets weight 3 and rank 4, and code 255 gets 254 and 255.
TEST(CollatingTable, ElementsGiveWeightsAndNamingOrderGivesRanks) {
  std::uint8_t table[kCollatingTableBytes] = {};
  unsigned char repeated = 0;
  ASSERT_EQ(build_collating_table({"ab", "c"}, table, &repeated), 0);
  struct Case {
    unsigned char code;
    int weight, rank;
  } const cases[] = {{'a', 1, 1}, {'b', 1, 2}, {'c', 2, 3}, {1, 3, 4}, {2, 4, 5}, {0, 0, 0}, {255, 254, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(table[c.code], c.weight) << int{c.code};
    EXPECT_EQ(table[kRanks + c.code], c.rank) << int{c.code};
  }
}

TEST(CollatingTable, EveryCodeGetsADistinctRank) {
  std::uint8_t table[kCollatingTableBytes] = {};
  unsigned char repeated = 0;
  ASSERT_EQ(build_collating_table({"zyx", "A", "a"}, table, &repeated), 0);
  bool seen[256] = {};
  for (unsigned c = 0; c < 256; ++c) {
    EXPECT_FALSE(seen[table[kRanks + c]]) << c;
    seen[table[kRanks + c]] = true;
  }
  // Element order decides, although 'A' has the lower code.
  EXPECT_LT(table[static_cast<unsigned char>('z')], table[static_cast<unsigned char>('A')]);
}

TEST(CollatingTable, ARepeatedCharacterIsRefusedAndNamed) {
  std::uint8_t table[kCollatingTableBytes] = {};
  unsigned char repeated = 0;
  EXPECT_EQ(build_collating_table({"ab", "cb"}, table, &repeated), err::kCharacterRepeated);
  EXPECT_EQ(repeated, 'b');
  // Code 0 is refused even when named once; its weight and rank are fixed at 0.
  EXPECT_EQ(build_collating_table({std::string(1, '\0')}, table, &repeated), err::kCharacterRepeated);
}

}  // namespace
}  // namespace brenvox
