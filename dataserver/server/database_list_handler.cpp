// Listing the DAL databases a user may open, in their server numbers' order.
#include "dataserver/server/database_list_handler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/site/site.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/database_list_request.h"
#include "engine/wire/message_header.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Builds the list of databases a user may see and packs it into one row block. The handler decodes
// the request, has describe_for_user look into each database of the site, sorts the hits by
// number, and lets write_row place each one at the offsets the request gave. Request words are
// read in the client's byte order, while the rows are written in host order. Record offsets count
// the transport area but message buffers start after it, hence the subtractions of t.
constexpr std::size_t t = kMessageTransportBytes;
constexpr std::size_t kBlockHeaderBytes = kRowBlockHeaderBytes - t;

// The user's standing in a database, as the access column shows it.
constexpr const char* kAccessDba = "DBA";
constexpr const char* kAccessResource = "RES";
constexpr const char* kAccessConnect = "CON";

struct ListedDatabase {
  std::uint32_t number = 0;
  std::string name;
  const char* access = kAccessConnect;
};

// The database's number, name and the user's standing; false when the
// user is not a user of it or its catalog cannot be read.
bool describe_for_user(const store::Site& site, const std::string& database, const std::string& user,
                       ListedDatabase* out) {
  const auto db = site.open_database(database, store::Access::read_only, nullptr);
  if (!db) return false;
  auto member = db->prepare("SELECT dba, resource FROM catalog_users WHERE name_key = ?1");
  if (!member->ok() || member->bind(1, catalog::name_key(user)).step() != store::Step::row) return false;
  // DBA outranks RES: a user with both flags set is shown as DBA, and one with neither as CON.
  out->access = member->number(0) ? kAccessDba : member->number(1) ? kAccessResource : kAccessConnect;
  auto setting = db->prepare(
      "SELECT name, value FROM catalog_settings "
      "WHERE name IN ('database_number', 'database_name')");
  // A separate flag is needed because strtoul gives 0 both for a stored 0 and for text without
  // digits, so the number itself cannot tell whether its row was found.
  bool numbered = false;
  while (setting->ok() && setting->step() == store::Step::row) {
    const std::string value = setting->text(1);
    if (setting->text(0) == "database_name") {
      // Cut here because write_row copies the whole name with no limit of its own.
      out->name = value.substr(0, kListNameMax);
    } else {
      out->number = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
      numbered = true;
    }
  }
  return numbered && !out->name.empty();
}

void write_row(const DatabaseListRequest& request, const ListedDatabase& database, std::uint8_t* row) {
  const DatabaseListField& id = request.fields[kListId];
  if (id.present) store_u32(row + id.data_offset, database.number, host_order());
  const DatabaseListField& name = request.fields[kListName];
  if (name.present) {
    // The name goes out as a two-byte length and then its bytes, without a terminator: SALES puts
    // 5 at the offset and its letters from offset + 2.
    store_u16(row + name.data_offset, static_cast<std::uint16_t>(database.name.size()), host_order());
    std::memcpy(row + name.data_offset + 2, database.name.data(), database.name.size());
  }
  const DatabaseListField& access = request.fields[kListAccess];
  if (access.present) std::memcpy(row + access.data_offset, database.access, kListAccessBytes);
}

}  // namespace

Reply handle_database_list(ServerConnection& c, std::span<const std::uint8_t> message) {
  DatabaseListRequest request;
  if (const auto refusal = read_database_list_request(message, c.client_order(), &request);
      refusal != DatabaseListRefusal::none) {
    c.server().log("connection %u: describe databases: malformed request (%d)", c.id(), static_cast<int>(refusal));
    return error_reply(brenvox::err::kRecordInconsistent);
  }
  std::vector<ListedDatabase> listed;
  const store::Site& site = c.server().site();
  for (const std::string& name : site.database_names()) {
    ListedDatabase database;
    // A database that cannot be described is left out and does not fail the list.
    if (describe_for_user(site, name, c.user(), &database))
      listed.push_back(std::move(database));
  }
  std::sort(listed.begin(), listed.end(),
            [](const ListedDatabase& a, const ListedDatabase& b) { return a.number < b.number; });

  // The whole list goes in one block: a list that does not fit is refused,
  // never cut short.
  const std::uint32_t capacity = std::min({load_u32(message.data() + kRequestCapacityOffset - t, c.client_order()),
                                           request.reply_size, kDatabaseListReplySize});
  // Without this test a capacity below the block header would wrap round to a huge room.
  const std::size_t room = capacity > kBlockHeaderBytes ? capacity - kBlockHeaderBytes : 0;
  // With a room of 100 bytes and rows of 40, two rows pass (80) and three are refused (120). An
  // empty list passes even with no room and is answered as a block of no rows.
  if (listed.size() > kRowBlockMaxRows || listed.size() * request.row_length > room)
    return error_reply(brenvox::err::kReceiveBufferTooSmall);

  RowBlockHeader header;
  header.row_count = static_cast<std::uint16_t>(listed.size());
  header.row_length = request.row_length;
  header.last = true;
  Reply m = row_block_reply(header, listed.size() * request.row_length);
  std::uint8_t* rows = m.data() + kBlockHeaderBytes;
  for (std::size_t i = 0; i < listed.size(); ++i) write_row(request, listed[i], rows + i * request.row_length);
  return m;
}

}  // namespace dataserver
