// A user's grants as the catalog holds them: the user's own and those of
// the user's groups, joined per object and column. The dictionary sent at
// open carries them to the client; the server's own checks read them here.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/wire/dictionary_model.h"
#include "engine/wire/dictionary_privileges.h"

namespace dataserver::catalog {

// False with a message when the catalog cannot be read.
bool read_user_grants(sqlite3* db, std::int64_t user_id, std::vector<brenvox::wire::DictGrant>* grants,
                      std::string* error);

// The server's check before it runs a request on an object: 0 when the
// user may do everything the required privilege bits name (on the column
// when column is not 0), otherwise the same violation word the client's
// check gives. An unknown user or object is refused at object level.
brenvox::wire::ErrorWord check_user_privilege(sqlite3* db, const std::string& user_name, brenvox::wire::ObjectKey object,
                                              std::uint16_t column, std::uint32_t required);

}  // namespace dataserver::catalog
