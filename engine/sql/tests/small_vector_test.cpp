// The planner's inline vector: elements past its inline room move to the
// heap and back out with a move, inserts keep key order, and owning
// elements are neither lost nor freed twice. The slot map built on it keeps
// its keys in order however they arrive.
#include "engine/sql/small_vector.h"

#include "engine/sql/slot_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brenvox::sql {
namespace {

using Owned = std::unique_ptr<int>;

std::vector<int> owned_values(const SmallVector<Owned, 2>& v) {
  std::vector<int> out;
  for (const Owned& p : v) out.push_back(*p);
  return out;
}

TEST(SmallVectorTest, GrowsPastItsInlineRoomAndMovesEitherWay) {
  for (int count : {1, 2, 3, 9}) {
    SCOPED_TRACE(count);
    SmallVector<Owned, 2> v;
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) {
      v.push_back(std::make_unique<int>(i));
      expected.push_back(i);
    }
    EXPECT_EQ(owned_values(v), expected);
    SmallVector<Owned, 2> moved = std::move(v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(owned_values(moved), expected);
    v.push_back(std::make_unique<int>(-1));
    v = std::move(moved);
    EXPECT_EQ(owned_values(v), expected);
  }
}

TEST(SmallVectorTest, InsertsAndErasesInPlace) {
  SmallVector<Owned, 2> v;
  for (int i : {10, 30, 50}) v.push_back(std::make_unique<int>(i));
  EXPECT_EQ(**v.insert(v.begin() + 1, std::make_unique<int>(20)), 20);
  v.insert(v.end(), std::make_unique<int>(60));
  v.insert(v.begin(), std::make_unique<int>(0));
  EXPECT_EQ(owned_values(v), (std::vector<int>{0, 10, 20, 30, 50, 60}));
  v.erase(v.begin() + 2);
  EXPECT_EQ(erase_if(v, [](const Owned& p) { return *p >= 50; }), 2u);
  EXPECT_EQ(owned_values(v), (std::vector<int>{0, 10, 30}));
  v.clear();
  EXPECT_TRUE(v.empty());
}

TEST(SmallVectorTest, CopiesAreIndependent) {
  SmallVector<int, 2> a{1, 2, 3};
  SmallVector<int, 2> b = a;
  b[0] = 9;
  a = b;
  b.push_back(4);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{9, 2, 3}));
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{9, 2, 3, 4}));
}

TEST(SlotMapTest, KeepsKeysInOrderWhereverTheyAreAdded) {
  SlotMap<std::uint16_t, SmallVector<Owned, 1>> map;
  for (std::uint16_t key : {5, 9, 1, 7, 12, 3}) map[key].push_back(std::make_unique<int>(key));
  EXPECT_FALSE(map.emplace(7, {}));
  EXPECT_TRUE(map.emplace(20, {}));
  map[9].push_back(std::make_unique<int>(90));
  std::vector<int> seen;
  for (const auto& [key, list] : map) {
    seen.push_back(key);
    for (const Owned& p : list) seen.push_back(*p);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 90, 12, 12, 20}));
}

}  // namespace
}  // namespace brenvox::sql
