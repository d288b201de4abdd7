// Storing a remark through the catalog, after the server's own rights check.
#include "dataserver/server/comment_handler.h"

#include <string>

#include "dataserver/catalog/comments.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/message_header.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Decodes a request's fixed fields in the client's byte order, then lets it through three gates
// before the catalog is written: the sizes fit, the database number is open on this connection,
// and the user holds all rights on the object. The first gate that fails answers with its own
// error and nothing is stored. The body's offset of 48 counts from the start of the whole message,
// so the transport bytes are taken off it.
constexpr std::size_t kBodyOffset = 48 - kMessageTransportBytes;

}  // namespace

std::vector<std::uint8_t> handle_comment(ServerConnection& c, std::span<const std::uint8_t> message) {
  if (message.size() < kBodyOffset + kCommentTextAt) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  const std::uint8_t* body = message.data() + kBodyOffset;
  const ByteOrder order = c.client_order();
  const std::uint32_t number = load_u32(body + kCommentDatabaseAt, order);
  const ObjectKey key = load_u32(body + kCommentKeyAt, order);
  const std::uint32_t length = load_u32(body + kCommentLengthAt, order);
  const std::uint16_t column = load_u16(body + kCommentColumnAt, order);
  // The size check above keeps this subtraction from wrapping below zero. With 20 bytes after the
  // body offset, 20 - 14 leaves 6 for the text, so a length of 7 is refused.
  if (length > message.size() - kBodyOffset - kCommentTextAt) return error_reply(brenvox::err::kIncorrectStatementSyntax);

  DatabaseHandle* database = c.databases().handle(number);
  if (!database) return error_reply(brenvox::err::kUnknownDatabase);
  // Changing an object's remark takes every right on it: its owner's or an
  // administrator's.
  if (auto refused = privilege_refusal(c.user(), *database, key, 0, kAllRights)) return *refused;
  const std::string remark(reinterpret_cast<const char*>(body + kCommentTextAt), length);
  std::string error;
  // Whatever the reason the catalog gives, it goes only to the log, and the client is answered
  // with an unknown object.
  if (!catalog::set_comment(database->db(), key_kind(key), key_id(key), column, remark, &error)) {
    c.server().log("connection %u: comment: %s", c.id(), error.c_str());
    return error_reply(brenvox::err::kUnknownObject);
  }
  return done_reply(false);
}

}  // namespace dataserver
