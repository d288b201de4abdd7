// The commands' tests hash their bulk-billing keyword in the format
// tavrel-admin stores, at the lowest cost: the check reads the cost from the
// stored hash, and tavrel-admin's own tests keep its cost.
#include "app/shell/tests/commands_fixture.h"
#include "dataserver/server/tests/cheap_login.h"

namespace tavrel::shell::testing {

std::string hashed_keyword(std::string_view keyword) {
  return dataserver::testing::cheap_password_hash(std::string(keyword)).value_or("");
}

}  // namespace tavrel::shell::testing
