// The conversion that SQL the store keeps (a view, a rule's trigger)
// calls: it reads the formats of the session whose request runs it, and
// a client's default formats where no session's request reaches.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "dataserver/store/current_formats.h"
#include "dataserver/store/sqlite/value_functions.h"
#include "dataserver/store/value_functions.h"
#include "engine/wire/type_word.h"

namespace dataserver::sqlite {
namespace {

class CurrentSessionConversion : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_TRUE(register_value_functions(db_));
  }
  void TearDown() override {
    store::set_current_formats(nullptr);
    sqlite3_close(db_);
  }
  // The text read as a DECIMAL(10,2), as the stored count of hundredths.
  std::string decimal_of(const char* text) {
    const std::string sql = std::string("SELECT ") + store::kCurrentSessionConversionFunction + "(?1, " +
                            std::to_string(brenvox::type_word_of(brenvox::SC_VARCHAR, 20)) + ", " +
                            std::to_string(brenvox::type_word_of(brenvox::SC_DECIMAL, 6, 2)) + ")";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    sqlite3_bind_text(s, 1, text, -1, SQLITE_STATIC);
    std::string out;
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    else out = std::string("error: ") + sqlite3_errmsg(db_);
    sqlite3_finalize(s);
    return out;
  }
  sqlite3* db_ = nullptr;
};

TEST_F(CurrentSessionConversion, ReadsTheRunningSessionsFormatsElseTheDefaults) {
  // No session's request: the point is the default one.
  EXPECT_EQ(decimal_of("2.026"), "202");
  brenvox::wire::SessionFormats comma;
  comma.number.thousands = '.';
  comma.number.point = ',';
  store::set_current_formats(&comma);
  EXPECT_EQ(decimal_of("2.026"), "202600");
  EXPECT_EQ(decimal_of("0,125"), "12");
  store::set_current_formats(nullptr);
  EXPECT_EQ(decimal_of("1.000"), "100");
}

}  // namespace
}  // namespace dataserver::sqlite
