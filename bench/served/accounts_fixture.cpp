/*
 * Builds the whole table as one string: the schema first, then one pipe-separated line per id.
 */
#include "bench/served/accounts_fixture.h"

namespace dataserver::testing {

std::string accounts_fixture() {
  std::string text =
      "table accounts\ncolumn id integer not null\ncolumn name char(20)\ncolumn balance decimal(10,2)\n"
      "column meter integer\nkey id\nindex accounts_meter meter\n";
  // Row 1 reads 1|customer 1|1.25|100000; balances repeat every 9973 rows.
  for (int i = 1; i <= kAccountRows; ++i)
    text += "row " + std::to_string(i) + "|customer " + std::to_string(i) + "|" + std::to_string(i % 9973) + ".25|" +
            std::to_string(meter_code(i)) + "\n";
  return text;
}

}  // namespace dataserver::testing
