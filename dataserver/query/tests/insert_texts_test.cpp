// A one-row INSERT's SQL text, kept per shape with the connection's cached
// catalog, against the text a fresh translation writes: the same for every
// shape, in either dialect, and again after a default is dropped.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>

#include "dataserver/catalog/default_catalog.h"
#include "dataserver/query/change_translator.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"
#include "engine/values/bcd.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::query::insert_texts_test {
namespace {

using namespace brenvox;
using namespace dataserver::testing;

constexpr std::uint32_t kInsertDatabase = 1, kInsertCustomersId = 1;
constexpr std::uint8_t kGiven = 0, kNull = 1, kNotGiven = 3;

// A customers row: each column given (id and balance with these values),
// given NULL or not given.
InsertRowStatement customers_row(std::array<std::uint8_t, 5> indicators, std::int32_t id) {
  InsertRowStatement r;
  r.table = {kInsertDatabase, wire::make_object_key(wire::OK_TABLE, kInsertCustomersId)};
  std::vector<ColumnDescriptor> columns(5);
  for (std::uint16_t i = 0; i < 5; ++i) columns[i].type = customers_type(static_cast<std::uint16_t>(i + 1));
  r.stored_length = static_cast<std::uint16_t>(compute_row_layout(5, columns.data()));
  r.row.assign(r.stored_length, 0);
  for (std::size_t i = 0; i < 5; ++i) r.row[columns[i].null_offset] = indicators[i];
  std::memcpy(r.row.data() + columns[0].data_offset, &id, sizeof id);
  wide_to_bcd(type_length(columns[2].type), -125 * id, r.row.data() + columns[2].data_offset);
  return r;
}

void expect_same(const TranslatedChange& kept, const TranslatedChange& fresh) {
  EXPECT_EQ(kept.sql, fresh.sql);
  EXPECT_EQ(kept.columns_written, fresh.columns_written);
  ASSERT_EQ(kept.parameters.size(), fresh.parameters.size()) << fresh.sql;
  for (std::size_t i = 0; i < fresh.parameters.size(); ++i) {
    EXPECT_EQ(kept.parameters[i].kind, fresh.parameters[i].kind) << i;
    EXPECT_EQ(kept.parameters[i].integer, fresh.parameters[i].integer) << i;
    EXPECT_EQ(kept.parameters[i].bytes, fresh.parameters[i].bytes) << i;
  }
}

TEST(InsertTexts, AShapeSeenBeforeIsWrittenAsAFreshTranslationWritesIt) {
  std::string error;
  const std::unique_ptr<store::Connection> db = open_select_fixture(kInsertDatabase, &error);
  ASSERT_TRUE(db) << error;
  // balance takes 2.50, opened the date of the insert, town the user.
  std::uint8_t balance[8] = {};
  ASSERT_TRUE(wide_to_bcd(type_length(customers_type(kBalance)), 250, balance));
  std::optional<std::uint32_t> balance_default;
  for (const auto& [column, kind] : {std::pair{kBalance, catalog::kDefaultValue}, std::pair{kOpened, catalog::kDefaultNow},
                                     std::pair{kTown, catalog::kDefaultUser}}) {
    catalog::DefaultDefinition d;
    d.name = "d" + std::to_string(column);
    d.table_id = kInsertCustomersId;
    d.column = column;
    d.kind = kind;
    if (kind == catalog::kDefaultValue) d.value.assign(balance, balance + type_length(customers_type(kBalance)));
    const auto id = catalog::create_default(db.get(), d, &error);
    ASSERT_TRUE(id) << error;
    if (column == kBalance) balance_default = id;
  }
  const std::array<std::uint8_t, 5> shapes[] = {
      {kGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven},  // the defaults fill all but the key
      {kGiven, kNull, kGiven, kNotGiven, kNull},             // values, NULLs and a default
      {kGiven, kNull, kNull, kNull, kNull},                  // no default at all
      {kGiven, kNotGiven, kGiven, kNull, kNotGiven},
  };
  catalog::TableCache kept;
  const auto translate = [&](catalog::TableCache& cache, const InsertRowStatement& row, const SqlDialect& dialect) {
    TranslatedChange change;
    TranslationError e;
    EXPECT_TRUE(translate_change(db.get(), cache, kInsertDatabase, StatementRecord(row), "op1", &change, &e, dialect))
        << e.reason;
    return change;
  };
  const auto compare_all = [&](std::int32_t first_id) {
    std::int32_t id = first_id;
    // Every shape twice, in turn, in both dialects through the same cache.
    for (int round = 0; round < 2; ++round)
      for (const auto& shape : shapes)
        for (const SqlDialect* dialect : {&sqlite_dialect(), &postgresql_dialect()}) {
          SCOPED_TRACE(::testing::Message() << "row " << id << " in " << dialect->backend_name());
          const InsertRowStatement row = customers_row(shape, id++);
          catalog::TableCache fresh;
          expect_same(translate(kept, row, *dialect), translate(fresh, row, *dialect));
        }
  };
  compare_all(100);

  // Dropped, the default no longer fills its column once the handle
  // forgets what it read of the catalog, as a definition makes it.
  ASSERT_TRUE(catalog::drop_default(db.get(), *balance_default, &error)) << error;
  kept.clear();
  compare_all(200);
  EXPECT_EQ(translate(kept, customers_row(shapes[0], 300), sqlite_dialect()).sql.find("balance"), std::string::npos);
}

}  // namespace
}  // namespace dataserver::query::insert_texts_test
