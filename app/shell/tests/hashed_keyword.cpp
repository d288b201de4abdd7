// The commands' tests hash their bulk-billing keyword as tavrel-admin does.
#include "app/shell/tests/commands_fixture.h"
#include "dataserver/accounts/password_hash.h"

namespace tavrel::shell::testing {

std::string hashed_keyword(std::string_view keyword) { return dataserver::hash_password(keyword).value_or(""); }

}  // namespace tavrel::shell::testing
