// Confirmed data-definition requests applied to a cached dictionary: the
// records each applier builds and links, what a drop takes with it, and
// the changes the cache must follow exactly as the server made them (an
// index on a domain, a dropped column).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/base/table_descriptor.h"
#include "engine/dictionary/dictionary_changes.h"
#include "engine/dictionary/tests/dictionary_test_support.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/opcodes.h"

namespace brenvox::dictionary {
namespace {

using namespace wire::dict;
using testing::opened_area;

constexpr std::uint32_t kDatabase = 3;
constexpr std::uint32_t kDomainId = 4, kTableId = 7, kKeyId = 8, kIndexId = 9, kDomainIndexId = 10;
constexpr TypeWord kInteger = 0x400D, kSmallint = 0x200D, kChar3 = 0x3006;
const ObjectKey kDomain = wire::make_object_key(wire::OK_DOMAIN, kDomainId);
const ObjectKey kTable = wire::make_object_key(wire::OK_TABLE, kTableId);

// A request record of the kind, its body fields set at body offsets.
struct Request {
  DataDefinitionStatement s;
  // A creation's body holds its name and owner; other bodies start after the database number.
  Request(std::uint8_t kind, std::size_t body_size, const char* name = nullptr) {
    s.record.assign(48 + body_size, 0);
    s.record[46] = kind;
    u32(0, kDatabase);
    if (name == nullptr) return;
    std::memcpy(s.record.data() + 48 + 4, name, std::strlen(name));
    std::memcpy(s.record.data() + 48 + 36, "Common", 6);
  }
  Request& u8(std::size_t at, std::uint8_t v) {
    s.record[48 + at] = v;
    return *this;
  }
  Request& u16(std::size_t at, std::uint16_t v) {
    wire::store_u16(s.record.data() + 48 + at, v, wire::host_order());
    return *this;
  }
  Request& u32(std::size_t at, std::uint32_t v) {
    wire::store_u32(s.record.data() + 48 + at, v, wire::host_order());
    return *this;
  }
  Request& column(std::uint16_t number, const char* name, std::uint16_t kind, std::uint32_t type) {
    TableColumnEntry c;
    c.number = number;
    std::strcpy(c.name, name);
    c.kind = kind;
    c.type_or_domain = type;
    c.nulls_allowed = 1;
    s.columns.push_back(c);
    return *this;
  }
};

Request drop(std::uint8_t kind, ObjectKey key) { return std::move(Request(kind, 12).u16(4, 1).u32(8, key)); }

class DictionaryChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wire::DictionaryModel model;
    model.database_number = kDatabase;
    area = opened_area(model);
  }
  wire::ErrorWord apply(const Request& r, std::uint32_t result = 0) { return dd_apply_change(*area, r.s, result); }
  RecordView table() { return area->find_object(wire::OK_TABLE, kTableId); }
  std::uint16_t table_count() { return area->bytes().u16(kArea + kTableCount); }
  // Creates the domain (INTEGER NOT NULL) and the table (a integer, b
  // char(3), c smallint, d on the domain) with a primary key on d, an
  // index on (c, d) and an index on the domain.
  void create_objects() {
    ASSERT_EQ(apply(Request(op::kCreateDomain, 92, "meter_no").u8(72, 1).u8(74, 1).u8(75, 0).u16(78, 1)
                        .u16(84, kComponentTyped).u32(88, kInteger),
                    kDomainId),
              0u);
    ASSERT_EQ(apply(Request(op::kCreateTable, 76, "readings")
                        .column(1, "a", kComponentTyped, kInteger)
                        .column(2, "b", kComponentTyped, kChar3)
                        .column(3, "c", kComponentTyped, kSmallint)
                        .column(4, "d", kComponentDomainBased, kDomain),
                    kTableId),
              0u);
    ASSERT_EQ(apply(Request(op::kCreateKey, 88, "readings_pk").u32(72, kTable).u16(76, 4).u8(80, kKeyPrimary), kKeyId),
              0u);
    ASSERT_EQ(apply(Request(op::kCreateIndex, 90, "readings_cd").u8(72, kIndexOnColumns).u32(80, kTable).u16(84, 2)
                        .u16(86, 3).u16(88, 4),
                    kIndexId),
              0u);
    ASSERT_EQ(apply(Request(op::kCreateIndex, 80, "meter_index").u8(72, kIndexOnDomain).u32(76, kDomain), kDomainIndexId),
              0u);
  }

  std::unique_ptr<DictionaryArea> area;
};

TEST_F(DictionaryChangesTest, CreatedObjectsAreLinkedBothWays) {
  create_objects();
  const RecordView t = table();
  ASSERT_TRUE(t);
  EXPECT_STREQ(t.name(), "readings");
  EXPECT_EQ(table_count(), 1);
  ASSERT_EQ(t.column_total(), 4u);
  EXPECT_STREQ(DictionaryArea::find_column_by_name(t, "C").name(), "c");
  // A domain-based column takes the domain's type, and a primary key's
  // column allows no NULLs.
  const ColumnView d = t.column(3);
  EXPECT_EQ(d.component_type().type(), kInteger);
  EXPECT_EQ(d.component_type().domain_record(), area->find_object(wire::OK_DOMAIN, kDomainId).offset());
  EXPECT_FALSE(d.component_type().nulls_ok());
  EXPECT_TRUE(t.column(2).component_type().nulls_ok());
  ASSERT_EQ(t.table_key_count(), 1);
  EXPECT_EQ(t.table_key(0).id(), kKeyId);
  ASSERT_EQ(t.table_index_count(), 1);
  EXPECT_EQ(t.table_index(0).index_column(1), 4);
  // The domain's index is in the cache, as on the server, though no table lists it.
  const RecordView domain_index = area->find_object(wire::OK_INDEX, kDomainIndexId);
  ASSERT_TRUE(domain_index);
  EXPECT_EQ(domain_index.index_form(), kIndexOnDomain);
}

TEST_F(DictionaryChangesTest, AlteringATableFollowsTheServer) {
  create_objects();
  // Adding a column appends it after the simple columns.
  ASSERT_EQ(apply(Request(op::kAlterTable, 60).u32(4, kTable).u16(8, 0).u16(12, 0).u16(48, kComponentTyped)
                      .u32(52, kInteger).u16(56, 1)
                      .u8(16, 'e')),
            0u);
  EXPECT_EQ(table().column(4).number(), 5);
  EXPECT_STREQ(table().column(4).name(), "e");
  // Dropping b moves the later columns, the key and the index down one.
  ASSERT_EQ(apply(Request(op::kAlterTable, 14).u32(4, kTable).u16(8, 1).u16(12, 2)), 0u);
  const RecordView t = table();
  ASSERT_EQ(t.column_total(), 4u);
  EXPECT_STREQ(t.column(1).name(), "c");
  EXPECT_EQ(t.column(1).number(), 2);
  EXPECT_EQ(t.table_key(0).key_column(), 3);
  EXPECT_EQ(t.table_index(0).index_column(0), 2);
  EXPECT_FALSE(DictionaryArea::find_column_by_name(t, "b"));
  // Renaming c re-sorts the name order.
  ASSERT_EQ(apply(Request(op::kAlterTable, 46).u32(4, kTable).u16(8, 2).u16(12, 2).u8(14, 'z')), 0u);
  EXPECT_FALSE(DictionaryArea::find_column_by_name(table(), "c"));
  EXPECT_EQ(DictionaryArea::find_column_by_name(table(), "z").number(), 2);
}

TEST_F(DictionaryChangesTest, RenameAndDropTakeWhatBelongsToTheTable) {
  create_objects();
  const std::uint16_t objects = area->object_count();
  ASSERT_EQ(apply(Request(op::kRename, 40).u32(4, kTable).u8(8, 'r')), 0u);
  EXPECT_EQ(table_count(), 1);
  EXPECT_EQ(area->object_count(), objects);
  EXPECT_FALSE(area->find_by_owner_name("Common", "readings"));
  EXPECT_TRUE(area->find_by_owner_name("Common", "r"));

  ASSERT_EQ(apply(drop(op::kDropTable, kTable)), 0u);
  EXPECT_EQ(table_count(), 0);
  EXPECT_FALSE(area->find_object(wire::OK_KEY, kKeyId));
  EXPECT_FALSE(area->find_object(wire::OK_INDEX, kIndexId));
  EXPECT_EQ(area->object_count(), objects - 3);
  ASSERT_EQ(apply(drop(op::kDropIndex, wire::make_object_key(wire::OK_INDEX, kDomainIndexId))), 0u);
  ASSERT_EQ(apply(drop(op::kDropDomain, kDomain)), 0u);
  EXPECT_EQ(area->object_count(), 0);
  // A table that is gone is an error; a domain that is gone is passed over.
  EXPECT_EQ(apply(drop(op::kDropTable, kTable)), wire::error_word(0, err::kUnknownObject));
  EXPECT_EQ(apply(drop(op::kDropDomain, kDomain)), 0u);
}

TEST_F(DictionaryChangesTest, RequestsTheCacheCannotApply) {
  EXPECT_EQ(apply(Request(op::kSelect, 4)), wire::error_word(0, err::kDictionaryUpdateNotImplemented));
  Request other_database(op::kCreateTable, 76, "t");
  other_database.u32(0, kDatabase + 1).column(1, "a", kComponentTyped, kInteger);
  EXPECT_EQ(apply(other_database, kTableId), wire::error_word(0, err::kDatabaseNotOpen));
  EXPECT_EQ(apply(Request(op::kCreateTable, 76, "t").column(1, "a", kComponentDomainBased, kDomain), kTableId),
            wire::error_word(0, err::kUnknownObject));
  EXPECT_EQ(apply(Request(op::kCommit, 4)), wire::error_word(0, err::kDictionaryUpdateNotImplemented));
  EXPECT_EQ(apply(Request(op::kGrant, 4)), 0u);
}

}  // namespace
}  // namespace brenvox::dictionary
