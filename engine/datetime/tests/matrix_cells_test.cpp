#include "engine/datetime/matrix_cells.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace brenvox {
namespace {

// Occupancy of the date and time rows and columns, storage codes 1..16
// ('=': the matrix's own same-code copy).
constexpr const char* kRows[] = {
    // target: UNI BIN VBIN OBJN CSTR CHAR VCHR TIME DATE TS BOOL UNS SIG FLT MON DEC
    "................",  // 1 UNICODE
    ".......YYY......",  // 2 BINARY
    ".......YYY......",  // 3 VARBIN
    ".......YYY......",  // 4 OBJNAME
    ".......YYY......",  // 5 CSTRING
    ".......YYY......",  // 6 CHAR
    ".......YYY......",  // 7 VARCHAR
    ".YYYYYY=.Y.YYY..",  // 8 TIME
    ".YYYYYY.=Y.YYY..",  // 9 DATE
    ".YYYYYYYY=.YYY..",  // 10 TIMESTAMP
    "................",  // 11 BOOLEAN
    ".......YYY......",  // 12 UNSIGNED
    ".......YYY......",  // 13 SIGNED
    ".......YYY......",  // 14 FLOAT
    "................",  // 15 MONEY
    "................",  // 16 DECIMAL
};

TEST(MatrixCells, CoverEveryDateAndTimeCellOnce) {
  std::set<std::pair<unsigned, unsigned>> seen;
  for (auto cells : {datetime_matrix_cells(), datetime_text_cells()}) {
    for (const DateTimeCell& c : cells) {
      ASSERT_GE(c.source, 1u);
      ASSERT_LE(c.source, 16u);
      ASSERT_GE(c.target, 1u);
      ASSERT_LE(c.target, 16u);
      EXPECT_EQ(kRows[c.source - 1][c.target - 1], 'Y') << c.source << " -> " << c.target;
      EXPECT_TRUE(seen.insert({c.source, c.target}).second) << c.source << " -> " << c.target;
      EXPECT_NE(c.routine, nullptr);
    }
  }
  for (unsigned s = 1; s <= 16; ++s)
    for (unsigned t = 1; t <= 16; ++t)
      if (kRows[s - 1][t - 1] == 'Y') {
        EXPECT_TRUE(seen.count({s, t})) << s << " -> " << t;
      }
}

}  // namespace
}  // namespace brenvox
