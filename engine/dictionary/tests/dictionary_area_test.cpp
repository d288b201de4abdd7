// Lookups, inserts and removals on a cached dictionary.
#include "engine/dictionary/dictionary_area.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/dictionary/tests/dictionary_test_support.h"

namespace brenvox::dictionary::dictionary_area_test {
namespace {

using namespace wire::dict;
namespace fx = wire::fixture;

// A table record of the cache's own, named and keyed but without columns.
std::uint32_t new_table(DictionaryArea& area, std::uint32_t id, const char* owner, const char* name) {
  // The pool hands out offsets, with 0 for failure, because growth can move its contents. The
  // record stays out of both arrays until insert_object is called with this offset.
  const std::uint32_t at = area.pool_alloc(kRecordHeaderSize + kTableBodySize);
  EXPECT_NE(at, 0u);
  area.store_u32(at + kRecordKey, wire::make_object_key(wire::OK_TABLE, id));
  EXPECT_EQ(area.set_record_names(at, owner, name), err::kOk);
  return at;
}

// Checks by_key in order of kind, then id, and by_name in order of owner, then name. The
// comparisons are strict, so a duplicate fails as well as a wrong order. One index runs over both
// arrays, which relies on their having equal length.
void expect_sorted(const DictionaryArea& area) {
  for (std::size_t i = 1; i < area.by_key().size(); ++i) {
    const RecordView a = area.record(area.by_key()[i - 1]), b = area.record(area.by_key()[i]);
    EXPECT_LT(std::pair(a.kind(), a.id()), std::pair(b.kind(), b.id()));
    const RecordView c = area.record(area.by_name()[i - 1]), d = area.record(area.by_name()[i]);
    const int owner = names_differ(c.owner(), d.owner());
    // The names decide only when the owners are equal; names_differ gives a negative result when
    // its first argument sorts first.
    EXPECT_LT(owner != 0 ? owner : names_differ(c.name(), d.name()), 0) << c.name() << " " << d.name();
  }
}

TEST(DictionaryArea, FindsByOwnerAndNameInAnyCase) {
  wire::DictionaryModel model = fx::demo_dictionary();
  // A copy of an existing object needs only a new key and a new name to be a distinct entry, as
  // both must be unique.
  wire::DictObject accented = model.objects[0];
  accented.key = wire::make_object_key(wire::OK_TABLE, 40);
  accented.name = "caf\xe9";  // Windows-1252 e acute
  model.objects.push_back(accented);
  const auto area = testing::opened_area(model);
  const struct {
    const char* owner;
    const char* name;
    ObjectKey found;
  } cases[] = {
      {"Admin", "customers", fx::kCustomers},  {"ADMIN", "CUSTOMERS", fx::kCustomers},
      {"admin", "orders", fx::kOrders},        {"SYSTEM", "SysTables", fx::kSysTables},
      {"admin", "CAF\xc9", accented.key},      {"Admin", "missing", 0},
      {"Reader", "customers", 0},              {"Admin", "customer", 0},
      {"Admin", "big_orders", fx::kBigOrders}, {"ADMIN", "ORDER_COUNTER", fx::kOrderCounter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + "." + c.name);
    const RecordView r = area->find_by_owner_name(c.owner, c.name);
    // Key 0 stands for not found in the table above. The misses include a prefix of a real name
    // and a real name under the wrong owner, so the whole pair has to match.
    EXPECT_EQ(r ? r.key() : 0, c.found);
    // Asking again answers the same through the one-entry cache.
    const RecordView again = area->find_by_owner_name(c.owner, c.name);
    // Misses are asked twice as well, so a remembered result of an earlier case must not be given
    // out for a different name.
    EXPECT_EQ(again ? again.key() : 0, c.found);
  }
}

TEST(DictionaryArea, FindsByKindAndId) {
  const auto area = testing::opened_area(fx::demo_dictionary());
  for (const wire::DictObject& o : fx::demo_dictionary().objects) {
    const RecordView r = area->find_object(wire::key_kind(o.key), wire::key_id(o.key));
    ASSERT_TRUE(r) << o.name;
    EXPECT_STREQ(r.name(), o.name.c_str());
  }
  // The kind is part of an object's identity: the id of customers finds nothing when asked for as
  // a view.
  EXPECT_FALSE(area->find_object(wire::OK_VIEW, wire::key_id(fx::kCustomers)));
  EXPECT_FALSE(area->find_object(wire::OK_TABLE, 999));
  EXPECT_FALSE(area->find_object(wire::OK_VARIABLE, 0));
}

TEST(DictionaryArea, FindsColumnsByNameInAnyCase) {
  const auto area = testing::opened_area(fx::demo_dictionary());
  const RecordView customers = area->find_object(wire::OK_TABLE, wire::key_id(fx::kCustomers));
  EXPECT_EQ(DictionaryArea::find_column_by_name(customers, "CITY").number(), 3);
  // Composite columns are found by name too, and answer with their number from 256 up.
  EXPECT_EQ(DictionaryArea::find_column_by_name(customers, "Place").number(), 256);
  EXPECT_EQ(DictionaryArea::find_column_by_name(customers, "id").number(), 1);
  EXPECT_FALSE(DictionaryArea::find_column_by_name(customers, "amount"));
}

TEST(DictionaryArea, InsertsGrowTheArraysByAHundredAndKeepBothOrders) {
  const auto area = testing::opened_area(fx::demo_dictionary());
  const std::uint32_t received = area->object_count();
  // A received dictionary has no spare array slots, so the very first insert has to grow the
  // arrays.
  EXPECT_EQ(area->array_capacity(), received);
  for (std::uint32_t i = 0; i < 150; ++i) {
    // Ids and names in opposite orders, so both arrays insert in the middle.
    const std::string name = "t" + std::to_string(1000 - i);
    // 37 and 150 share no factor, so the ids run through 500 to 649 once each in scattered order:
    // i = 0 gives 500, 1 gives 537 and 5 gives 535. The owner's case alternates, yet all the
    // tables must sort under one owner.
    ASSERT_EQ(area->insert_object(new_table(*area, 500 + (i * 37) % 150, i % 2 ? "ADMIN" : "admin", name.c_str())),
              err::kOk);
    if (i == 0) {
      EXPECT_EQ(area->array_capacity(), received + DictionaryArea::kArrayGrowth);
    }
  }
  // The first insert adds 100 slots and the 101st another 100, so 150 inserts leave 200 more than
  // were received, 50 of them free.
  EXPECT_EQ(area->array_capacity(), received + 2 * DictionaryArea::kArrayGrowth);
  EXPECT_EQ(area->object_count(), received + 150);
  // The count stored in the area's header bytes must keep step with the one the accessor reports.
  EXPECT_EQ(area->bytes().u16(kArea + kObjectCount), received + 150);
  expect_sorted(*area);
  // T901 was made at i = 99; 99 * 37 is 3663, which leaves 63 modulo 150, so its id is 563.
  EXPECT_EQ(area->find_by_owner_name("Admin", "T901").id(), 500 + (99 * 37) % 150);
  EXPECT_STREQ(area->find_object(wire::OK_TABLE, 500).name(), "t1000");
  EXPECT_EQ(area->find_by_owner_name("admin", "customers").key(), fx::kCustomers);
}

// Each case collides in one order only: the first has a used key with a fresh name, the second a
// free key with a used name. An insert must therefore pass both checks before it touches either
// array.
TEST(DictionaryArea, RefusedDuplicateLeavesBothArraysUnchanged) {
  const auto area = testing::opened_area(fx::demo_dictionary());
  const struct {
    const char* what;
    std::uint32_t id;
    const char* owner;
    const char* name;
  } cases[] = {
      {"key taken", wire::key_id(fx::kCustomers), "Admin", "fresh"},
      {"owner and name taken in another case", 77, "ADMIN", "Customers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies taken before the attempt, to compare with the arrays afterwards.
    const auto by_key = area->by_key(), by_name = area->by_name();
    const std::uint32_t capacity = area->array_capacity();
    EXPECT_EQ(area->insert_object(new_table(*area, c.id, c.owner, c.name)), err::kCannotLoad);
    EXPECT_EQ(area->by_key(), by_key);
    EXPECT_EQ(area->by_name(), by_name);
    // The arrays are full at this point, so an insert that grew them before finding the duplicate
    // would show here.
    EXPECT_EQ(area->array_capacity(), capacity);
  }
}

TEST(DictionaryArea, RemovalTakesTheObjectOutOfBothArraysAndTheCaches) {
  const auto area = testing::opened_area(fx::demo_dictionary());
  // Both lookups run first so that any remembered answer is the very object about to be removed; a
  // cache that was not cleared would still find it below.
  ASSERT_TRUE(area->find_object(wire::OK_TABLE, wire::key_id(fx::kOrders)));
  ASSERT_TRUE(area->find_by_owner_name("admin", "orders"));
  EXPECT_EQ(area->remove_object(wire::OK_TABLE, wire::key_id(fx::kOrders)), err::kOk);
  EXPECT_FALSE(area->find_object(wire::OK_TABLE, wire::key_id(fx::kOrders)));
  EXPECT_FALSE(area->find_by_owner_name("admin", "orders"));
  EXPECT_EQ(area->by_name().size(), area->by_key().size());
  // Read before the second removal, so it counts the one that succeeded.
  EXPECT_EQ(area->bytes().u32(kArea + kRemovalCounter), 1u);
  EXPECT_EQ(area->remove_object(wire::OK_TABLE, wire::key_id(fx::kOrders)), err::kUnknownObject);
  expect_sorted(*area);
}

TEST(DictionaryArea, PoolGrowthKeepsEveryRecordReadable) {
  const auto area = testing::opened_area(fx::demo_dictionary());
  // More than the spare room in the pool, so this allocation has to grow it; the move counter
  // records that.
  const std::uint32_t big = area->pool_alloc(3 * DictionaryArea::kPoolSlack);
  ASSERT_NE(big, 0u);
  EXPECT_EQ(area->bytes().u32(kArea + kMoveCounter), 1u);
  EXPECT_EQ(big % 4, 0u);
  // Looked up afresh after the move, down to a column name, to show that the links inside the
  // records still hold. The index counts from 0, so column(2) is city, number 3.
  EXPECT_STREQ(area->find_object(wire::OK_TABLE, wire::key_id(fx::kCustomers)).column(2).name(), "city");
  // Slack left by the growth serves the next allocation without moving.
  ASSERT_NE(area->pool_alloc(100), 0u);
  EXPECT_EQ(area->bytes().u32(kArea + kMoveCounter), 1u);
  // A reservation grows the pool now, so that what it covers does not.
  const std::uint32_t used = area->bytes().u32(kArea + kPoolUsed);
  ASSERT_EQ(area->pool_reserve(4 * DictionaryArea::kPoolSlack), err::kOk);
  // Reserving makes room without using any: the used size stays the same while the move counter
  // goes up.
  EXPECT_EQ(area->bytes().u32(kArea + kPoolUsed), used);
  EXPECT_EQ(area->bytes().u32(kArea + kMoveCounter), 2u);
  // Exactly the reserved size, so it fits without another move. Code that holds views across
  // several allocations can reserve their total first.
  ASSERT_NE(area->pool_alloc(4 * DictionaryArea::kPoolSlack), 0u);
  EXPECT_EQ(area->bytes().u32(kArea + kMoveCounter), 2u);
}

}  // namespace
}  // namespace brenvox::dictionary::dictionary_area_test
