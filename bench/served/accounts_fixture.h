// The 100,000-row table the select benchmarks read: accounts(id integer
// key, name char(20), balance decimal(10,2), meter integer with an index of
// its own), as a fixture text for the dataserver's loader.
#pragma once

#include <string>

namespace dataserver::testing {

constexpr int kAccountRows = 100000;

// The meter code of an account: another number for each row, indexed.
constexpr int meter_code(int id) { return kAccountRows + 1 - id; }

std::string accounts_fixture();

}  // namespace dataserver::testing
