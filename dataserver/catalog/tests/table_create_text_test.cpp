// A table's CREATE TABLE text in each backend's dialect: a column of every
// storable DAL type with its type word, the key's constraint, and the row
// identifier column PostgreSQL needs.
#include <gtest/gtest.h>

#include "dataserver/catalog/table_catalog.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog::table_create_text_test {
namespace {

using namespace brenvox;

// Compares the text that backend_create_text builds from a table definition with the text expected
// for each dialect; no database is opened. This helper supplies a mixed-case table with 19
// columns, and the first test matches its complete text in both dialects, so names, order, types
// and constraints are all pinned. The other tests use one-column tables for a refused type and for
// a decimal too wide for SQLite's integers.
TableDefinition every_type() {
  // Packs type, length and scale into one type word. Columns accept NULL unless told otherwise; Id
  // alone passes false, which is why NOT NULL appears once in each expected text.
  const auto column = [](std::uint16_t n, const char* name, unsigned type, std::int64_t length, std::int64_t scale,
                         bool nulls_ok = true) {
    return TableColumn{n, name, make_type_word(type, length, scale), nulls_ok, 0, {}};
  };
  // The last field names the key column. Table, key and columns are given with capitals, and the
  // expected texts have them in lower case.
  TableDefinition t{"Readings", "", {}, "Id"};
  // The numbers run from 1 to 19 in the order the columns appear in the text. A column added here
  // must be added to both expected strings, in the same place.
  t.columns = {column(1, "Id", DAL_INTEGER, 0, 0, false), column(2, "Small", DAL_SMALLINT, 0, 0),
               column(3, "Byte", DAL_INT8, 0, 0),         column(4, "UByte", DAL_TINYINT, 0, 0),
               column(5, "Count16", DAL_UINT16, 0, 0),    column(6, "Count32", DAL_UINT32, 0, 0),
               column(7, "Flag", DAL_BOOLEAN, 0, 0),      column(8, "Ratio", DAL_SMALLFLOAT, 0, 0),
               column(9, "Reading", DAL_FLOAT, 0, 0),     column(10, "Name", DAL_CHAR, 12, 0),
               column(11, "Town", DAL_VARCHAR, 20, 0),    column(12, "Balance", DAL_DECIMAL, 8, 2),
               column(13, "Fee", DAL_MONEY, 12, 2),       column(14, "Opened", DAL_DATE, 0, 0),
               column(15, "At", DAL_TIME, 0, 0),          column(16, "Stamp", DAL_TIMESTAMP, 0, 0),
               column(17, "Code", DAL_BINARY, 4, 0),      column(18, "Notes", DAL_LONGCHAR, 0, 0),
               column(19, "Scan", DAL_LONGBIN, 0, 0)};
  return t;
}

TEST(TableCreateText, EveryTypeHasItsWordInEachDialect) {
  std::string error;
  const auto sqlite = backend_create_text(every_type(), sqlite_dialect(), &error);
  ASSERT_TRUE(sqlite) << error;
  // SQLite keeps whole numbers, the flag and both exact types as INTEGER, and dates and times as
  // TEXT. The key is UNIQUE here and PRIMARY KEY in the other dialect; in SQLite an INTEGER
  // PRIMARY KEY column would become the rowid itself.
  EXPECT_EQ(*sqlite,
            "CREATE TABLE \"readings\" (\"id\" INTEGER NOT NULL UNIQUE, \"small\" INTEGER, \"byte\" INTEGER, "
            "\"ubyte\" INTEGER, \"count16\" INTEGER, \"count32\" INTEGER, \"flag\" INTEGER, \"ratio\" REAL, "
            "\"reading\" REAL, \"name\" TEXT, \"town\" TEXT, \"balance\" INTEGER, \"fee\" INTEGER, \"opened\" TEXT, "
            "\"at\" TEXT, \"stamp\" TEXT, \"code\" BLOB, \"notes\" TEXT, \"scan\" BLOB)");
  // PostgreSQL has no unsigned integers, so those types move up a size: 65535 does not fit a
  // smallint and 4294967295 does not fit an integer. The exact types lose one from the given
  // length: 8 with scale 2 gives numeric(7, 2), five digits before the point, and 12 gives
  // numeric(11, 2).
  const auto postgresql = backend_create_text(every_type(), postgresql_dialect(), &error);
  ASSERT_TRUE(postgresql) << error;
  // Texts compare by code point as SQLite's do; an exact column holds as
  // many digits as its stored form; the row identifier comes last.
  EXPECT_EQ(*postgresql,
            "CREATE TABLE \"readings\" (\"id\" integer NOT NULL PRIMARY KEY, \"small\" smallint, \"byte\" smallint, "
            "\"ubyte\" smallint, \"count16\" integer, \"count32\" bigint, \"flag\" smallint, \"ratio\" real, "
            "\"reading\" double precision, \"name\" text COLLATE \"C\", \"town\" text COLLATE \"C\", "
            "\"balance\" numeric(7, 2), \"fee\" numeric(11, 2), \"opened\" date, \"at\" time, \"stamp\" timestamp, "
            "\"code\" bytea, \"notes\" text COLLATE \"C\", \"scan\" bytea, "
            "\"dal$rowid\" bigint GENERATED ALWAYS AS IDENTITY UNIQUE)");
}

TEST(TableCreateText, ATypeNeitherBackendKeepsIsRefused) {
  const TableDefinition t{"odd", "", {{1, "v", make_type_word(DAL_CURSOR, 0, 0), true, 0, {}}}, ""};
  for (const SqlDialect* dialect : {&sqlite_dialect(), &postgresql_dialect()}) {
    // Declared inside the loop, so a message left by the first dialect cannot satisfy the check
    // for the second.
    std::string error;
    EXPECT_FALSE(backend_create_text(t, *dialect, &error)) << dialect->backend_name();
    EXPECT_NE(error.find("bad name or type"), std::string::npos) << error;
  }
}

// Beyond 18 digits a decimal outgrows SQLite's integers: it is kept as a
// key whose bytes sort as its numbers do.
TEST(TableCreateText, ADecimalBeyondEighteenDigitsIsKept) {
  // The largest 18-digit number is just under 10^18 and fits a signed 64-bit integer, whose limit
  // is about 9.22 * 10^18; 19 nines would not fit. Thirty digits are well past that.
  const TableDefinition t{"wide", "", {{1, "v", make_type_word(DAL_DECIMAL, 30, 2), true, 0, {}}}, ""};
  std::string error;
  const auto sqlite = backend_create_text(t, sqlite_dialect(), &error);
  ASSERT_TRUE(sqlite) << error;
  EXPECT_NE(sqlite->find("\"v\" BLOB"), std::string::npos) << *sqlite;
  const auto postgresql = backend_create_text(t, postgresql_dialect(), &error);
  ASSERT_TRUE(postgresql) << error;
  // The pattern stops at the bracket, so this test fixes the type but not its precision.
  EXPECT_NE(postgresql->find("\"v\" numeric("), std::string::npos) << *postgresql;
}

}  // namespace
}  // namespace dataserver::catalog::table_create_text_test
