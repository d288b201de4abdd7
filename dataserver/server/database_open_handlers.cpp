// Opening and closing DAL databases for a connection.
#include "dataserver/server/database_open_handlers.h"

#include <string>

#include "dataserver/catalog/dictionary_export.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/long_value_store.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_log.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/site/catalog_store.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/message_header.h"
#include "engine/wire/reply_message.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kBodyOffset = 48 - t;

// The reply that names the reply size the dictionary needs.
constexpr std::uint8_t kReplyNeedsRoom = 23;

Reply needs_room_reply(std::uint32_t size) {
  Reply m = done_reply(false);
  m[kReplyKindOffset - t] = kReplyNeedsRoom;
  store_u32(m.data() + (kReplyWordsOffset - t), size, host_order());
  return m;
}

// The dictionary as the reply, its header filled like every other reply.
Reply dictionary_reply(std::vector<std::uint8_t> buffer) {
  Reply m = done_reply(false);
  m[kReplyKindOffset - t] = reply::kDatabaseNumber;
  m.resize(dict::kDatabaseNumber - t);
  m.insert(m.end(), buffer.begin() + dict::kDatabaseNumber, buffer.end());
  return m;
}

// A database an earlier dataserver made has its VARCHAR indexes made again
// the first time it is opened. The open goes on whatever happens: a
// failure is tried again at the next open, and a unique key whose rows
// collide once trailing blanks are dropped keeps its old index (no row is
// lost or refused that it held) and is reported as a duplicate key until
// its rows are told apart.
void remake_old_varchar_indexes(ServerConnection& c, const std::string& name, store::Connection* db) {
  const catalog::IndexUpgradeResult r = catalog::remake_untrimmed_varchar_indexes(db);
  switch (r.outcome) {
    case catalog::IndexUpgrade::not_needed: return;
    case catalog::IndexUpgrade::remade:
      c.server().log("database %s: VARCHAR keys and indexes made again on values without trailing blanks",
                     name.c_str());
      return;
    case catalog::IndexUpgrade::collisions:
      for (const catalog::KeyCollision& k : r.collisions)
        c.server().log("database %s: key %s of table %s not made again: %d Duplicate unique key ('%s')", name.c_str(),
                       k.key.c_str(), k.table.c_str(), brenvox::err::kDuplicateKey, k.value.c_str());
      return;
    case catalog::IndexUpgrade::failed:
      c.server().log("database %s: VARCHAR keys and indexes not made again: %s", name.c_str(), r.error.c_str());
      return;
  }
}

}  // namespace

Reply handle_open_database(ServerConnection& c, std::span<const std::uint8_t> message) {
  if (message.size() < kBodyOffset + kOpenBodySize) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  const std::uint8_t* body = message.data() + kBodyOffset;
  const std::string name(reinterpret_cast<const char*>(body), text_field_length(body, kOpenNameSize));
  const std::uint32_t room = load_u32(body + kOpenRoomOffset, c.client_order());
  // Only a valid name becomes a file name, so no name reaches outside the folder.
  if (!valid_database_name(name)) return error_reply(brenvox::err::kUnknownDatabase);
  const std::string file_name = database_file_name(name);
  DatabaseHandle* database = c.databases().file(file_name);
  if (!database) return error_reply(brenvox::err::kUnknownDatabase);

  const auto user = c.backend().find_user(c.user());
  if (!user) return error_reply(brenvox::err::kAccessDeniedUnknownUser);
  catalog::DictionaryRequester requester;
  requester.user_name = c.user();
  requester.abort_time = static_cast<std::uint32_t>(user->abort_time);
  std::vector<std::uint8_t> buffer;
  std::string error;
  if (catalog::write_database_dictionary(database->db(), requester, &buffer, &error) != brenvox::err::kOk) {
    // Mostly a user the database does not know; the log keeps the reason.
    c.server().log("connection %u: open %s: %s", c.id(), name.c_str(), error.c_str());
    return error_reply(brenvox::err::kAccessDeniedUnknownUser);
  }
  // The room counts the reply after its transport area.
  const auto needed = static_cast<std::uint32_t>(buffer.size() - t);
  if (needed > room) return needs_room_reply(needed);

  // Only a user the database knows sets the work going.
  remake_old_varchar_indexes(c, name, database->db());
  const std::uint32_t number = load_u32(buffer.data() + dict::kDatabaseNumber, host_order());
  c.databases().opened(number, file_name);
  append_statement_log(c.server().data_dir(),
                       "connection " + std::to_string(c.id()) + " user " + c.user() + ": open database " + file_name);
  return dictionary_reply(std::move(buffer));
}

Reply handle_close_database(ServerConnection& c, std::span<const std::uint8_t> message) {
  if (message.size() < kBodyOffset + kCloseBodySize) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  const std::uint32_t number = load_u32(message.data() + kBodyOffset, c.client_order());
  const std::string* name = c.databases().name(number);
  if (!name) return error_reply(brenvox::err::kUnknownDatabase);
  append_statement_log(c.server().data_dir(),
                       "connection " + std::to_string(c.id()) + " user " + c.user() + ": close database " + *name);
  c.databases().closed(number);
  c.long_values().forget_database(number);
  return done_reply(false);
}

}  // namespace dataserver
