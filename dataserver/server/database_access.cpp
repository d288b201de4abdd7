// Opening a request's database and refusing a request without the rights.
#include "dataserver/server/database_access.h"

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/sqlite/database_files.h"

namespace dataserver {
namespace {
constexpr brenvox::wire::WireCode kUnknownDatabase = -12040;
}  // namespace

std::optional<std::vector<std::uint8_t>> RequestDatabase::open(ServerConnection& c, std::uint32_t number) {
  const auto open = c.open_databases().find(number);
  if (open == c.open_databases().end()) return error_reply(kUnknownDatabase);
  const std::string path = database_file_path(c.server().data_dir(), open->second);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
    return error_reply(kUnknownDatabase);
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> privilege_refusal(const std::string& user, sqlite3* db,
                                                           brenvox::wire::ObjectKey object, std::uint16_t column,
                                                           std::uint32_t required) {
  const brenvox::wire::ErrorWord word = catalog::check_user_privilege(db, user, object, column, required);
  if (word == 0) return std::nullopt;
  return error_reply(static_cast<brenvox::wire::WireCode>(word & 0xFFFF),
                     static_cast<brenvox::wire::WireCode>(word >> 16));
}

}  // namespace dataserver
