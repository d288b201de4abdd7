// The server's SQLSTATEs map to the kinds callers act on.
#include "dataserver/store/postgresql/error_kinds.h"

#include <gtest/gtest.h>

namespace dataserver::postgresql {
namespace {

// Runs SQLSTATE codes through error_kind_for_sqlstate one by one and compares the resulting kind.
// Lock timeouts, deadlocks and serialization failures share the kind locked.
TEST(PostgresqlErrorKindTest, SqlstatesMapToKinds) {
  const std::pair<std::string_view, ErrorKind> cases[] = {
      {"55P03", ErrorKind::locked},      {"40P01", ErrorKind::locked},
      {"40001", ErrorKind::locked},      {"57014", ErrorKind::interrupted},
      {"23505", ErrorKind::duplicate_key}, {"23502", ErrorKind::null_in_not_null},
      {"23503", ErrorKind::constraint},  {"23514", ErrorKind::constraint},  {kRuleViolationSqlstate, ErrorKind::rule_violation},
      {"08006", ErrorKind::connection_lost}, {"57P01", ErrorKind::connection_lost},
      {"42P01", ErrorKind::other},       {"22012", ErrorKind::other},
      {"", ErrorKind::other},
  };
  // An empty state, and codes such as 42P01 without a kind of their own, must fall to other.
  for (const auto& [state, kind] : cases) EXPECT_EQ(error_kind_for_sqlstate(state), kind) << state;
}

}  // namespace
}  // namespace dataserver::postgresql
