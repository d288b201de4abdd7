// The query control on the real engine library reads numbers, dates and
// times as values of their own from the moment it connects, not as the
// engine's texts of them: a form then shows 12,00 for a DECIMAL 12.00, not
// the text "12.0" that reads as 120 the Italian way, and a date as a date.
// Texts keep the engine's text delivery, a NULL VARCHAR included. The
// program built with the test cluster runs the cases with the data on
// PostgreSQL.
#include <gtest/gtest.h>

#include <memory>

#include "controls/querycontrol/query_control.h"
#include "dataserver/server/fixture_admin.h"
#include "dataserver/tests/client_folders.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
#include "controls/querycontrol/tests/postgresql_data_folder.h"
#endif

namespace brenvox::corvinde {
namespace {

using controls::FormValue;

constexpr const char* kTypedItemsFixture =
    "table conti\n"
    "column n integer not null\ncolumn s smallint\ncolumn d date\ncolumn de decimal(12,2)\n"
    "column m money(9,2)\ncolumn c char(4)\ncolumn v varchar(10)\nkey n\n"
    "row 1|-7|2026-01-10|12.00|77.00|ab|Dell'Orto\n"
    "row 2|\\N|\\N|\\N|\\N|\\N|\\N\n"
    "row 3|32767|1899-12-31|-0.05|-1234567.89|abcd|x\n";

class TypedItems : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string data = folders.dir();
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
    on_postgresql = std::make_unique<testing::PostgresqlDataFolder>(folders.root() + "/postgresql");
    ASSERT_TRUE(on_postgresql->ready());
    data = on_postgresql->dir();
#endif
    std::string error;
    ASSERT_TRUE(dataserver::load_fixture_into(data, "acqua", kTypedItemsFixture, "op1", &error)) << error;
    driver.attach(app);
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
    control.Database = "acqua";
    control.Tipo = 1;
    ASSERT_EQ(control.Connessione(), 0);
  }
  void TearDown() override {
    if (control.connected()) control.Disconnessione();
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }

  dataserver::testing::ClientFolders folders;
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
  std::unique_ptr<testing::PostgresqlDataFolder> on_postgresql;
#endif
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  EngineClientApi api;
  QueryResults results;
  QueryControl control{app, api, results};
};

// The programs' test names say which store they ran on.
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
using TypedItemsOnPostgresql = TypedItems;
#define TYPED_ITEMS TypedItemsOnPostgresql
#else
#define TYPED_ITEMS TypedItems
#endif

TEST_F(TYPED_ITEMS, NumbersDatesAndTheirNullsKeepTheirKinds) {
  control.TestoDal = "Select All conti.n,conti.s,conti.d,conti.de,conti.m,conti.c,conti.v "
                     "from conti order by conti.n asc for extract;";
  ASSERT_EQ(control.Send(), 0);
  ASSERT_EQ(control.ExecR(), 3);
  const FormValue rows[3][7] = {
      {FormValue::long_integer(1), FormValue::integer(-7), FormValue::date({2026, 1, 10}).value(),
       FormValue::real(12.0), FormValue::currency_units(770000), FormValue::text("ab  "), FormValue::text("Dell'Orto")},
      // NULLs of the typed kinds are empty; a NULL text is the empty text.
      {FormValue::long_integer(2), FormValue{}, FormValue{}, FormValue{}, FormValue{}, FormValue::text(""),
       FormValue::text("")},
      {FormValue::long_integer(3), FormValue::integer(32767), FormValue::date({1899, 12, 31}).value(),
       FormValue::real(-0.05), FormValue::currency_units(-12345678900), FormValue::text("abcd"), FormValue::text("x")},
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 7; ++c) {
      EXPECT_EQ(control.Dati(r + 1, c + 1), rows[r][c])
          << "row " << r + 1 << " column " << c + 1 << ": " << controls::display_text(control.Dati(r + 1, c + 1));
    }
  }
}

TEST_F(TYPED_ITEMS, ComputedValuesAndLookupsAreTypedToo) {
  control.TestoDal = "Select sum(conti.de), max(conti.d), count(*) from conti for extract;";
  ASSERT_EQ(control.Send(), 0);
  ASSERT_EQ(control.ExecR(), 1);
  const FormValue sum = control.Dati(1, 1);
  EXPECT_TRUE(sum.is_number()) << controls::display_text(sum);
  EXPECT_DOUBLE_EQ(controls::to_number(sum).value_or(0), 11.95);
  EXPECT_EQ(control.Dati(1, 2), FormValue::date({2026, 1, 10}).value()) << controls::display_text(control.Dati(1, 2));
  EXPECT_EQ(control.Dati(1, 3), FormValue::long_integer(3)) << controls::display_text(control.Dati(1, 3));

  // A lookup answered from the cache gives the values the engine gave.
  control.Tipo = tipo::kLookup;
  const std::string lookup = "Select conti.de from conti where conti.n = 1 for extract;";
  for (int round = 0; round < 2; ++round) {
    control.TestoDal = lookup;
    ASSERT_EQ(control.Send(), 0);
    control.Exec();
    EXPECT_EQ(control.Dati(1, 1), FormValue::real(12.0))
        << "round " << round << ": " << controls::display_text(control.Dati(1, 1));
  }
}

}  // namespace
}  // namespace brenvox::corvinde
