// The rights DESCRIBE PRIVILEGES and DESCRIBE COLUMN PRIVILEGES list for a
// user with grants, an object's owner and an administrator, and the
// column listing of DESCRIBE COLUMNS, over the written fixture dictionary.
#include "engine/dictionary/describe_objects.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/dictionary/tests/dictionary_test_support.h"
#include "engine/wire/byte_fields.h"

namespace brenvox::dictionary {
namespace {

namespace fx = wire::fixture;
using testing::FakeFetcher;

// Opens the written demo dictionary as a chosen user, asks for a listing and compares its decoded
// rows with expected text. The fixture hands a FakeFetcher to a registry; open_as registers a
// connection and opens the database, and the fetcher stamps the reply with that user's id and
// privilege word. The constructor's entries therefore decide the outcome: Reader has grants, Admin
// owns objects and Writer carries this word. Results are read through field, which decodes one
// cell by its column's type, and rights_by_name, which joins the cells of each row.
constexpr std::uint32_t kDescribedDbaWord = 0x00FF0000;

// Finds the cell from the row stride and the column's offset. CHAR comes back at its full declared
// width, VARCHAR by its two-byte length prefix, and other types as decimal text from one or two
// bytes. Only those other types consult the null indicator, where nonzero gives NULL.
std::string field(const DescribeResult& r, std::size_t row, std::size_t column) {
  const std::uint8_t* at = &r.rows[row * r.row_size + r.columns[column].data_offset];
  const TypeWord type = r.columns[column].type;
  if (type_storage(type) == SC_CHAR) return std::string(reinterpret_cast<const char*>(at), type_length(type));
  if (type_storage(type) == SC_VARCHAR)
    return std::string(reinterpret_cast<const char*>(at + 2), wire::load_u16(at, wire::host_order()));
  if (r.rows[row * r.row_size + r.columns[column].null_offset] != 0) return "NULL";
  return std::to_string(type_length(type) == 1 ? *at : wire::load_u16(at, wire::host_order()));
}

// Object name -> its rights as one string, in column order.
std::map<std::string, std::string> rights_by_name(const DescribeResult& r) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < r.row_count; ++i) {
    std::string rights;
    for (std::size_t c = 1; c < r.columns.size(); ++c) rights += field(r, i, c);
    // Keyed by name, so the comparisons do not depend on the order of the rows.
    out[field(r, i, 0)] = rights;
  }
  return out;
}

class DescribeObjects : public ::testing::Test {
 protected:
  DescribeObjects() {
    fetcher.databases["demo"] = fx::demo_dictionary();
    fetcher.users["Reader"] = {fx::kReaderId, 0};
    fetcher.users["Admin"] = {fx::kOwnerId, 0};
    fetcher.users["Writer"] = {6, kDescribedDbaWord};
  }
  const DatabaseUserEntry& open_as(const char* user) {
    DatabaseDescriptor* d = nullptr;
    // A new connection number for each call lets one test register several users in the same
    // registry.
    EXPECT_EQ(registry.register_descriptor(&d, ++connection, "main", "zone", DatabaseDescriptor::kSameByteOrder, user, 0),
              err::kOk);
    DatabaseUserEntry* entry = nullptr;
    EXPECT_EQ(registry.open_database(*d, "demo", &entry), err::kOk);
    return *entry;
  }

  FakeFetcher fetcher;
  // Constructed from fetcher, so it must stay declared after it: members are initialised in
  // declaration order.
  DatabaseRegistry registry{fetcher, 0};
  std::uint32_t connection = 0;
  DescribeResult result;
  std::string name;
};

TEST_F(DescribeObjects, DatabasePrivilegesOfAUserWithGrants) {
  ASSERT_EQ(describe_privileges(open_as("Reader"), 0, &result, &name), 0u);
  ASSERT_EQ(result.columns.size(), 7u);
  // select insert update delete reference execute
  const std::map<std::string, std::string> want = {{"Orders", "YNNN--"}, {"customers", "CNNN--"}};
  // The C for customers is a select right on some columns only: Reader may read name but not id or
  // city, as ColumnPrivileges checks.
  EXPECT_EQ(rights_by_name(result), want);
}

TEST_F(DescribeObjects, DatabasePrivilegesOfTheOwnerAndOfAnAdministrator) {
  fetcher.databases["demo"].grants.clear();  // the grants are the Reader's
  ASSERT_EQ(describe_privileges(open_as("Admin"), 0, &result, &name), 0u);
  const auto owned = rights_by_name(result);
  EXPECT_EQ(owned.at("customers"), "YYYY--");
  EXPECT_EQ(owned.at("big_orders"), "YYYY--");
  EXPECT_EQ(owned.at("amount_t"), "---YY-");  // a domain: delete and reference
  EXPECT_EQ(owned.at("order_counter"), "---Y--");
  EXPECT_EQ(owned.count("systables"), 0u);  // the system's, not Admin's

  // Writer owns nothing and the grants are cleared, so the listing is empty despite the privilege
  // word. Asked about a single table, the same user gets YYY for every column.
  ASSERT_EQ(describe_privileges(open_as("Writer"), 0, &result, &name), 0u);
  EXPECT_EQ(result.row_count, 0u);
}

TEST_F(DescribeObjects, ColumnPrivileges) {
  struct Case {
    const char* user;
    ObjectKey table;
    std::map<std::string, std::string> want;  // column -> select insert update
  };
  const Case cases[] = {
      {"Reader", fx::kCustomers, {{"id", "NNN"}, {"name", "YNN"}, {"city", "NNN"}}},
      {"Reader", fx::kOrders, {{"id", "YNN"}, {"customer", "YNN"}, {"amount", "YNN"}}},
      {"Admin", fx::kOrders, {{"id", "YYY"}, {"customer", "YYY"}, {"amount", "YYY"}}},
      {"Writer", fx::kCustomers, {{"id", "YYY"}, {"name", "YYY"}, {"city", "YYY"}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(describe_privileges(open_as(c.user), c.table, &result, &name), 0u) << c.user;
    EXPECT_EQ(result.columns.size(), 4u);
    // Comparing whole maps also proves that the composite column place of customers gets no row.
    EXPECT_EQ(rights_by_name(result), c.want) << c.user << " on " << c.table;
  }
}

TEST_F(DescribeObjects, ColumnPrivilegesWithoutAnyGrantOrOfAnUnknownTable) {
  const DatabaseUserEntry& reader = open_as("Reader");
  EXPECT_EQ(describe_privileges(reader, fx::kSysTables, &result, &name),
            code::error_word(0, err::kObjectPrivilege));
  // The refusal still fills in the object's name.
  EXPECT_EQ(name, "systables");
  EXPECT_EQ(describe_privileges(reader, wire::make_object_key(wire::OK_TABLE, 99), &result, &name),
            code::error_word(0, err::kUnknownObject));
}

TEST_F(DescribeObjects, ColumnsOfATableAndAView) {
  const DatabaseUserEntry& reader = open_as("Reader");
  ASSERT_EQ(dd_describe_columns(reader, fx::kOrders, &result), err::kOk);
  ASSERT_EQ(result.row_count, 3u);
  ASSERT_EQ(result.columns.size(), 14u);
  // colnr, name, places, nullsok of the DECIMAL(10,2) column.
  EXPECT_EQ(field(result, 2, 0) + " " + field(result, 2, 2) + " " + field(result, 2, 5) + " " + field(result, 2, 6),
            "3 amount 2 1");
  ASSERT_EQ(dd_describe_columns(reader, fx::kCustomers, &result), err::kOk);
  EXPECT_EQ(field(result, 1, 2) + " " + field(result, 1, 4), "name 30");  // CHAR(30)
  ASSERT_EQ(dd_describe_columns(reader, fx::kBigOrders, &result), err::kOk);
  EXPECT_EQ(result.row_count, 2u);
  // The domain exists, but it has no columns to list, so the answer is the one for an unknown
  // object.
  EXPECT_EQ(dd_describe_columns(reader, fx::kAmountDomain, &result), err::kUnknownObject);
}

}  // namespace
}  // namespace brenvox::dictionary
