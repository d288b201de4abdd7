// Open and close requests over the exchange, and what their replies mean.
#include "engine/dictionary/dictionary_requests.h"

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_errors.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/reply_message.h"

namespace brenvox::dictionary {
namespace {

namespace rq = dictionary_request;
using wire::ByteOrder;

// Gives null both when there is no current session and when no connection in its list has the
// number; fetch_dictionary reports both as kUnknownDatabase.
DbmsConnection* connection_by_number(std::uint32_t number) {
  SessionRecord* s = current_session();
  for (DbmsConnection* c = s ? s->connections : nullptr; c; c = c->next)
    if (c->connection_number == number) return c;
  return nullptr;
}

// The message starts out zeroed, so header and body bytes that a caller does not store go out as
// 0. body_size counts only the bytes after kRequestBodyOffset.
std::vector<std::uint8_t> request_message(std::uint8_t kind, std::size_t body_size) {
  std::vector<std::uint8_t> m(kRequestBodyOffset + body_size, 0);
  m[wire::kRequestKindOffset] = kind;
  return m;
}

// What a reply that is not a dictionary says: 0 for success, else the
// error with its origin.
ErrorCode reply_outcome(wire::StatusWord transfer, std::span<const std::uint8_t> reply, ByteOrder order,
                        std::int16_t* origin) {
  *origin = kOriginOfNetwork;
  // A failed transfer is judged before the reply is looked at, so the origin stays the network.
  if (transfer != 0) return reply_error_code(transfer);
  wire::ReplyView v;
  const ErrorCode bad = wire::read_reply(reply, order, &v);
  // Returns before the origin moves on to the server: a reply that read_reply counts as none is
  // the network's failure.
  if (bad == err::kNoReply) return bad;
  *origin = kOriginOfServer;
  // The server's error can stand in three places, tried in this order: the error word, word24 of
  // an error-word reply, then the code of an error-detail reply. The first that is not 0 decides.
  if (v.error_word != 0) return reply_error_code(v.error_word);
  if (v.kind == wire::reply::kErrorWord && v.word24 != 0) return reply_error_code(v.word24);
  // The two detail codes are joined into a status word so that they go through the same
  // translation as the other errors.
  if (v.kind == wire::reply::kErrorDetail && v.detail.code != 0)
    return reply_error_code(wire::make_status_word(v.detail.code2, v.detail.code));
  *origin = kOriginOfClient;
  // No error was named, so what is left is read_reply's own result: 0, or a complaint about the
  // reply that counts as the client's. Success therefore also leaves the origin at client.
  return bad;
}

}  // namespace

// Size and request kind carry over from the first round to the second. On kOk the reply holds
// exactly the bytes received, and its kind is kDatabaseNumber.
int ExchangeFetcher::fetch_dictionary(const DatabaseDescriptor& descriptor, const char* database_name,
                                      std::vector<std::uint8_t>* reply) {
  // Reset on every call, so last_origin does not keep the origin of an earlier failure.
  origin_ = kOriginOfClient;
  DbmsConnection* c = connection_by_number(descriptor.connection);
  if (!c) return err::kUnknownDatabase;
  std::uint32_t size = rq::kOpenReplySize;
  std::uint8_t kind = op::kOpenDatabase;
  // The first reply may only name the room the dictionary needs; the
  // second, with that room, must bring it.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::uint8_t> m = request_message(kind, rq::kOpenBodySize);
    std::uint8_t* body = m.data() + kRequestBodyOffset;
    wire::store_text_field(body, rq::kOpenNameSize, database_name);
    // The server is told the buffer size less the transport bytes; the size it names in return has
    // the same bytes added back below.
    wire::store_u32(body + rq::kOpenRoomOffset, size - wire::kMessageTransportBytes, wire::host_order());
    reply->assign(size, 0);
    std::uint32_t received = 0;
    const wire::StatusWord transfer = request_exchange_sync(c, m.data(), static_cast<std::uint32_t>(m.size()),
                                                            reply->data(), size, &received);
    const ByteOrder order = wire::host_order();
    // The kind and error fields count only if the transfer succeeded and the reply reaches its
    // body; past the received bytes the buffer holds just the zeros from assign.
    if (transfer == 0 && received >= wire::kReplyBodyOffset && (*reply)[wire::kReplyKindOffset] == rq::kNeedsRoomReply &&
        wire::load_u32(reply->data() + wire::kReplyErrorOffset, order) == 0) {
      // Summed in 64 bits so that a huge size cannot wrap to a small one: 4294967295 plus the
      // transport bytes stays above the 67108864 limit and is refused.
      const std::uint64_t needed =
          std::uint64_t{wire::load_u32(reply->data() + wire::kReplyWordsOffset, order)} + wire::kMessageTransportBytes;
      // A size no larger than the buffer just offered would gain nothing from a second round. Both
      // tests come before the narrowing to 32 bits, which they keep lossless.
      if (needed <= size || needed > rq::kMaxDictionaryReply) return err::kPoolAllocFailed;
      size = static_cast<std::uint32_t>(needed);
      kind = request_kind::kOpenDatabaseAgain;
      continue;
    }
    reply->resize(received);
    if (transfer == 0 && received >= wire::kReplyBodyOffset &&
        (*reply)[wire::kReplyKindOffset] == wire::reply::kDatabaseNumber &&
        wire::load_u32(reply->data() + wire::kReplyErrorOffset, order) == 0)
      return err::kOk;
    const ErrorCode error = reply_outcome(transfer, *reply, order, &origin_);
    // A reply without an error that is still not a dictionary becomes kCannotLoad, so a result of
    // kOk means that a dictionary arrived.
    return error != 0 ? error : err::kCannotLoad;
  }
  // Reached when the second reply also asks for more room; there is no third round.
  return err::kPoolAllocFailed;
}

ErrorCode request_close_database(DbmsConnection* c, std::uint32_t database_number, std::int16_t* origin) {
  std::vector<std::uint8_t> m = request_message(op::kCloseDatabase, rq::kCloseBodySize);
  wire::store_u32(m.data() + kRequestBodyOffset, database_number, wire::host_order());
  alignas(8) std::uint8_t reply[wire::kInlineReplySize];
  std::uint32_t received = 0;
  const wire::StatusWord transfer =
      request_exchange_sync(c, m.data(), static_cast<std::uint32_t>(m.size()), reply, sizeof reply, &received);
  return reply_outcome(transfer, {reply, received}, wire::host_order(), origin);
}

ErrorCode request_definition(DbmsConnection* c, const StatementRecord& statement, std::uint32_t* result_word,
                             std::int16_t* origin, RefusalDetail* detail) {
  *origin = kOriginOfClient;
  *result_word = 0;
  const auto* request = std::get_if<DataDefinitionStatement>(&statement);
  // get_if gives null when the variant holds another kind of statement. Nothing has been sent
  // then, and the origin is still the client.
  if (!request) return err::kCannotLoad;
  // A record with separate parts travels packed; any other as it is.
  const std::uint32_t packed = wire::pack_statement(statement, wire::kMessageBaseAddress, wire::host_order(), nullptr, 0);
  std::vector<std::uint8_t> m;
  // The call above, with a null buffer, only measured the packed size; this branch packs again
  // into a buffer of that size. A size of 0 means the record's own bytes are sent.
  if (packed != 0) {
    m.assign(packed, 0);
    wire::pack_statement(statement, wire::kMessageBaseAddress, wire::host_order(), m.data(), packed);
    wire::store_u32(m.data() + wire::kRequestBaseOffset, 1, wire::host_order());  // framed as the packing base
  } else {
    m = request->record;
  }
  alignas(8) std::uint8_t reply[wire::kInlineReplySize];
  std::uint32_t received = 0;
  const wire::StatusWord transfer =
      request_exchange_sync(c, m.data(), static_cast<std::uint32_t>(m.size()), reply, sizeof reply, &received);
  const ErrorCode error = reply_outcome(transfer, {reply, received}, wire::host_order(), origin);
  // On an error the result word keeps the 0 it was given at the start.
  if (error == 0) *result_word = wire::load_u32(reply + wire::kReplyWordsOffset, wire::host_order());
  wire::ReplyView v;
  // The reply is read a second time because reply_outcome passes on only the code. The caller's
  // detail is written only for an error-detail reply, and its text is copied since the reply
  // buffer ends with this call.
  if (error != 0 && transfer == 0 && wire::read_reply({reply, received}, wire::host_order(), &v) == 0 &&
      v.kind == wire::reply::kErrorDetail)
    *detail = {v.detail.code2, std::string(v.detail.text1)};
  return error;
}

}  // namespace brenvox::dictionary
