// dd_describe, the accessors and the DESCRIBE table listing over the
// fixture dictionary.
#include "engine/dictionary/dictionary_accessors.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/tests/dictionary_test_support.h"

namespace brenvox::dictionary {
namespace {

namespace fx = wire::fixture;

// Checks the read accessors against an area opened straight from the fixture model, without a
// registry or fetcher. Most tests pass the user entry with an object key and an item number;
// dd_describe turns these into record and column views, which the finer accessors then take apart.
// Other calls do the lookup themselves and return plain words, names or filled descriptions. The
// table listing is decoded row by row through listing_row. The entry only borrows the area's
// pointer, so the area has to outlive every call made with it.
class Accessors : public ::testing::Test {
 protected:
  Accessors() : area(testing::opened_area(fx::demo_dictionary())) {
    user.dictionary = area.get();
    user.user_id = fx::kReaderId;
  }
  std::unique_ptr<DictionaryArea> area;
  DatabaseUserEntry user;
};

// Item 0 addresses the object itself, items from 1 its simple columns and items from 256 its
// composite ones. With three simple columns and one composite, customers answers 3 and 256 but not
// 4 or 257. A column item on a domain gives kUnknownObject, the same as a missing table, rather
// than kColumnNotFound.
TEST_F(Accessors, DescribeAddressesObjectsAndColumns) {
  const struct {
    ObjectKey key;
    std::uint16_t item;
    ErrorCode result;
    const char* column;
  } cases[] = {
      {fx::kCustomers, 0, err::kOk, nullptr},       {fx::kAmountDomain, 0, err::kOk, nullptr},
      {fx::kOrderCounter, 0, err::kOk, nullptr},    {fx::kCustomers, 1, err::kOk, "id"},
      {fx::kCustomers, 3, err::kOk, "city"},        {fx::kCustomers, 4, err::kColumnNotFound, nullptr},
      {fx::kCustomers, 256, err::kOk, "place"},     {fx::kCustomers, 257, err::kColumnNotFound, nullptr},
      {fx::kBigOrders, 2, err::kOk, "amount"},      {fx::kBigOrders, 3, err::kColumnNotFound, nullptr},
      {fx::kBigOrders, 256, err::kColumnNotFound, nullptr},
      {fx::kAmountDomain, 1, err::kUnknownObject, nullptr},
      {wire::make_object_key(wire::OK_TABLE, 999), 0, err::kUnknownObject, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " item " + std::to_string(c.item));
    // Declared inside the loop so that no view from an earlier case can satisfy a later one.
    Described d;
    ASSERT_EQ(dd_describe(user, c.key, c.item, &d), c.result);
    if (c.result != err::kOk) continue;
    EXPECT_EQ(dd_object_key(d.object), c.key);
    if (c.column != nullptr) {
      EXPECT_STREQ(dd_column_name(d.column), c.column);
    }
  }
}

TEST_F(Accessors, ColumnsDomainsAndKeys) {
  Described amount, place, city;
  ASSERT_EQ(dd_describe(user, fx::kOrders, 3, &amount), err::kOk);
  EXPECT_STREQ(dd_object_name(dd_column_domain(amount.column)), "amount_t");
  EXPECT_EQ(dd_column_type(amount.column), type_word_of(SC_DECIMAL, 10, 2));
  // Column 3 of Orders is based on a domain, and the rule, default and orderable flag are reached
  // through that domain's record, not through the column.
  const RecordView domain = dd_column_domain(amount.column);
  EXPECT_STREQ(dd_object_name(dd_domain_rule(domain)), "amount_rule");
  EXPECT_STREQ(dd_object_name(dd_domain_default(domain)), "amount_default");
  EXPECT_TRUE(dd_domain_orderable(domain));
  // An empty view stands for a column without a domain, which puts no ban on NULLs.
  EXPECT_TRUE(dd_domain_nulls_ok(RecordView()));
  // Starts at 0 to show that dd_entry_value writes the type even when it returns false.
  TypeWord type = 0;
  EXPECT_FALSE(dd_entry_value(domain, 0, &type));
  EXPECT_EQ(type, type_word_of(SC_DECIMAL, 10, 2));

  ASSERT_EQ(dd_describe(user, fx::kCustomers, 256, &place), err::kOk);
  EXPECT_FALSE(dd_column_is_simple(place.column));
  // The 3 is a column number within customers, that of city.
  EXPECT_EQ(dd_column_component_position(place.column, 1), 3);
  ASSERT_EQ(dd_describe(user, fx::kCustomers, 3, &city), err::kOk);
  EXPECT_STREQ(dd_object_name(dd_column_default(city.column)), "city_default");
  // A column can have a default of its own without having a domain; the missing domain comes back
  // as an empty view.
  EXPECT_FALSE(dd_column_domain(city.column));

  // dd_primary_key gives the key object's own key, while dd_primary_key_of goes on to the column
  // it covers and returns an empty view for a table without a primary key.
  EXPECT_EQ(dd_primary_key(place.object), fx::kCustomersKey);
  EXPECT_STREQ(dd_column_name(dd_primary_key_of(user, fx::kCustomers)), "id");
  EXPECT_FALSE(dd_primary_key_of(user, fx::kOrders));
  EXPECT_EQ(dd_object_owner_id(user, fx::kOrders), fx::kOwnerId);
  // The composite column place is not counted, so customers has 3 columns, not 4.
  EXPECT_EQ(dd_table_column_count(user, fx::kCustomers), 3);
  EXPECT_EQ(dd_table_column_count(user, fx::kBigOrders), 2);
  // Objects other than tables and views have no columns and no keys.
  EXPECT_EQ(dd_table_column_count(user, fx::kAmountRule), 0);
  EXPECT_EQ(dd_primary_key(domain), 0u);
}

TEST_F(Accessors, WordsByDatabaseAndKey) {
  std::uint16_t word = 0;
  std::uint8_t orderable = 0;
  EXPECT_STREQ(dd_component_count(user, fx::kAmountDomain, &word, &orderable).name(), "amount_t");
  EXPECT_EQ(word, 1);
  EXPECT_EQ(orderable, 1);
  // The orderable output is optional and may be null. For a table the word is its number of simple
  // columns, where a simple domain gave 1.
  dd_component_count(user, fx::kCustomers, &word, nullptr);
  EXPECT_EQ(word, 3);
  const ObjectTypeInfo counter = dd_object_type_info(user, fx::kOrderCounter);
  EXPECT_EQ(counter.type, type_word_of(SC_SIGNED, 4));
  // The first two tag characters are held as one 16-bit word in host order, so the expected value
  // is loaded from the text instead of written as a number: on a little-endian host, Cn is 0x6E43.
  EXPECT_EQ(counter.tag_start, wire::load_u16(reinterpret_cast<const std::uint8_t*>("Cn"), wire::host_order()));
  EXPECT_EQ(counter.tag_end, 't');
  char name[kNameBuffer];
  dd_column_name_copy(name, user, fx::kCustomers, 256);
  EXPECT_STREQ(name, "place");
  const ColumnKindType typed = dd_column_kind_type(user, fx::kOrders, 1);
  EXPECT_EQ(typed.kind, wire::dict::kComponentTyped);
  EXPECT_EQ(typed.word, type_word_of(SC_SIGNED, 4));
  // The kind decides how to read the word: a type word for a typed column, the domain's object key
  // for a domain-based one. dd_column_name_and_type below resolves the domain and gives
  // DECIMAL(10,2) for this same column.
  const ColumnKindType based = dd_column_kind_type(user, fx::kOrders, 3);
  EXPECT_EQ(based.kind, wire::dict::kComponentDomainBased);
  EXPECT_EQ(based.word, fx::kAmountDomain);
  const ColumnNameType amount = dd_column_name_and_type(user, fx::kOrders, 3);
  EXPECT_STREQ(amount.name, "amount");
  EXPECT_EQ(amount.type, type_word_of(SC_DECIMAL, 10, 2));
  // An item that does not exist is reported and answers nothing.
  EXPECT_FALSE(dd_describe_item(user, fx::kOrders, 9));
}

TEST_F(Accessors, FilledColumnDescriptions) {
  const struct {
    ObjectKey table;
    std::uint16_t input;
    std::uint16_t effective;
    TypeWord type;
    bool composite;
  } cases[] = {
      {fx::kCustomers, 1, 1, type_word_of(SC_SIGNED, 4), false},
      {fx::kOrders, 3, 3, type_word_of(SC_DECIMAL, 10, 2), false},  // a simple domain
      {fx::kCustomers, 256, 256, 0, true},                         // two components
  };
  for (const auto& c : cases) {
    ColumnDescription d;
    // The column number goes in through the description itself, so it has to be set before the
    // call.
    d.input_number = c.input;
    const ColumnView composite = dd_fill_column_desc(user, c.table, &d);
    EXPECT_EQ(d.effective_number, c.effective) << c.input;
    EXPECT_EQ(d.type, c.type) << c.input;
    // The returned view is set only for a column of several components; its type stays 0, since no
    // single type describes it.
    EXPECT_EQ(static_cast<bool>(composite), c.composite) << c.input;
  }
}

TEST_F(Accessors, LookupsByNameGiveKeysAndErrorWords) {
  ObjectKey key = 0;
  EXPECT_EQ(lookup_object(user, "ADMIN", "Orders", &key), err::kOk);
  EXPECT_EQ(key, fx::kOrders);
  EXPECT_EQ(lookup_object(user, "Admin", "nothing", &key), err::kUnknownObject);
  std::uint16_t number = 0;
  EXPECT_EQ(lookup_table_column(user, fx::kOrders, "AMOUNT", &number), 0u);
  EXPECT_EQ(number, 3);
  // Unlike lookup_object, which returns a plain error code, this lookup returns a 32-bit error
  // word with 0 for success. A missing column and a missing table give different words.
  EXPECT_EQ(lookup_table_column(user, fx::kOrders, "nothing", &number), 0xFFFBFF32u);
  EXPECT_EQ(lookup_table_column(user, wire::make_object_key(wire::OK_TABLE, 999), "id", &number), 0xFFFDD033u);
}

TEST_F(Accessors, TableColumnsHaveTheirRowLayout) {
  std::uint32_t row_size = 0;
  const std::vector<ColumnDescriptor> columns = dd_table_columns(user, fx::kOrders, &row_size);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_STREQ(columns[2].name, "amount");
  EXPECT_EQ(columns[2].type, type_word_of(SC_DECIMAL, 10, 2));
  EXPECT_GT(row_size, 0u);
  // An object without columns yields an empty list, not an error code.
  EXPECT_TRUE(dd_table_columns(user, fx::kAmountDomain, &row_size).empty());
}

// One listing row as "name type colcnt childcnt owner [null null]".
std::string listing_row(const TableDescription& t, std::size_t i) {
  // Builds one comparable line from a packed row. Text cells carry a two-byte length before their
  // characters, and small cells are 16-bit numbers in host order.
  const std::uint8_t* row = &t.rows[i * t.row_size];
  const auto text = [&](int c) {
    const std::uint8_t* at = row + t.columns[c].data_offset;
    return std::string(reinterpret_cast<const char*>(at + 2), wire::load_u16(at, wire::host_order()));
  };
  const auto small = [&](int c) { return std::to_string(wire::load_u16(row + t.columns[c].data_offset, wire::host_order())); };
  std::string nulls;
  // Only the null indicators of these two columns are read, not their data; the value 2 marks a
  // NULL.
  for (int c : {7, 8}) nulls += row[t.columns[c].null_offset] == 2 ? " null" : " set";
  return text(0) + " " + text(1) + " " + small(3) + " " + small(6) + " " + text(9) + nulls;
}

TEST_F(Accessors, DescribeTablesListsTablesAndViews) {
  TableDescription t;
  ASSERT_EQ(dd_describe_tables(user, false, &t), err::kOk);
  ASSERT_EQ(t.columns.size(), 10u);
  EXPECT_STREQ(t.columns[9].name, "owner");
  ASSERT_EQ(t.row_count, 3u);
  // Names sort without regard to case: plain byte order would put Orders before big_orders.
  EXPECT_EQ(listing_row(t, 0), "big_orders V 2 2 Admin null null");
  EXPECT_EQ(listing_row(t, 1), "customers T 3 3 Admin null null");
  EXPECT_EQ(listing_row(t, 2), "Orders T 3 3 Admin null null");

  // The flag adds the system's objects, here only systables, to the same listing.
  ASSERT_EQ(dd_describe_tables(user, true, &t), err::kOk);
  ASSERT_EQ(t.row_count, 4u);
  EXPECT_EQ(listing_row(t, 3), "systables T 1 1 system null null");
}

TEST(DescribeTables, FewerSystemObjectsThanTheOldAllowanceStillFit) {
  // Only system objects: the listing without them is empty, not negative.
  wire::DictionaryModel model;
  model.database_number = 1;
  wire::DictObject table;
  table.key = wire::make_object_key(wire::OK_TABLE, 1);
  // The fixture's system table is listed under owner system in lower case; this one is spelled in
  // capitals and is left out just the same.
  table.owner = "SYSTEM";
  table.name = "t";
  table.table.columns.push_back({"c", 1, type_word_of(SC_SIGNED, 4), 0, true, 0, {}});
  model.objects.push_back(table);
  const auto area = testing::opened_area(model);
  DatabaseUserEntry user;
  user.dictionary = area.get();
  TableDescription t;
  ASSERT_EQ(dd_describe_tables(user, false, &t), err::kOk);
  EXPECT_EQ(t.row_count, 0u);
  // No row buffer is left behind either, so a caller must check row_count before it takes the
  // address of a row.
  EXPECT_TRUE(t.rows.empty());
  ASSERT_EQ(dd_describe_tables(user, true, &t), err::kOk);
  EXPECT_EQ(t.row_count, 1u);
}

}  // namespace
}  // namespace brenvox::dictionary
