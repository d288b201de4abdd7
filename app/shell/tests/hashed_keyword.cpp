// The commands' tests hash their bulk-billing keyword in the format
// tavrel-admin stores, at the lowest cost: the check reads the cost from the
// stored hash, and tavrel-admin's own tests keep its cost.
#include "app/shell/tests/commands_fixture.h"
#include "dataserver/accounts/password_hash.h"

namespace tavrel::shell::testing {

std::string hashed_keyword(std::string_view keyword) {
  return dataserver::hash_password(keyword, dataserver::HashCost::lowest).value_or("");
}

}  // namespace tavrel::shell::testing
