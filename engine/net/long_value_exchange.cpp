// Long-value requests and the judgement of their replies.
#include "engine/net/long_value_exchange.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"

namespace brenvox {
namespace {

using wire::ErrorOrigin;

// The request's header and descriptor; the caller adds a segment's bytes.
// Fields are written in our order: the exchange converts the whole request,
// and the reply on receipt, for a dataserver of the other byte order.
std::vector<std::uint8_t> long_request(std::uint8_t operation, std::uint32_t server_database,
                                       const std::uint8_t* descriptor, std::uint32_t offset, std::uint32_t length) {
  std::vector<std::uint8_t> m(wire::kLongRequestBytes, 0);
  m[wire::kRequestKindOffset] = request_kind::kLoginTextOrLongValue;
  m[wire::kRequestFormOffset] = wire::kLongValueRequestForm;
  m[wire::kLongOperationOffset] = operation;
  wire::store_u32(m.data() + wire::kLongSegmentOffsetOffset, offset, wire::host_order());
  wire::store_u32(m.data() + wire::kLongSegmentLengthOffset, length, wire::host_order());
  std::memcpy(m.data() + wire::kLongDescriptorOffset, descriptor, wire::kLongDescriptorBytes);
  wire::set_long_field32(m.data() + wire::kLongDescriptorOffset, wire::kLongServerDatabaseAt, server_database);
  return m;
}

// Sends the request and judges a reply that is not kind 7: 0 only for a
// kind 7 reply of the expected form, which the caller then reads.
ErrorCode exchange(DbmsConnection* c, std::vector<std::uint8_t>& m, std::vector<std::uint8_t>& reply, bool read,
                   std::uint32_t* received, ErrorOrigin* origin) {
  *origin = ErrorOrigin::network;
  const wire::StatusWord transfer = request_exchange_sync(c, m.data(), static_cast<std::uint32_t>(m.size()),
                                                          reply.data(), static_cast<std::uint32_t>(reply.size()), received);
  if (transfer != 0) return reply_error_code(transfer);
  // A segment's reply may be shorter than other replies' headers.
  if (*received <= wire::kReplyAltKindOffset) return err::kNoReply;
  *origin = ErrorOrigin::server;
  const std::uint8_t* r = reply.data();
  if (r[wire::kReplyKindOffset] == wire::kLongReplyKind) {
    if ((r[wire::kLongReplyIsReadOffset] == 1) == read) return 0;
    return err::kWeirdReply;
  }
  wire::ReplyView v;
  const ErrorCode bad = wire::read_reply({r, *received}, wire::host_order(), &v);
  if (bad != 0) return bad;
  if (v.error_word != 0) return reply_error_code(v.error_word);
  switch (v.kind) {
    case wire::reply::kErrorWord: return reply_error_code(v.word24);
    case wire::reply::kErrorDetail: return reply_error_code(wire::make_status_word(v.detail.code2, v.detail.code));
    default: return err::kWeirdReply;
  }
}

}  // namespace

ErrorCode long_segment_read(DbmsConnection* c, std::uint32_t server_database, const std::uint8_t* descriptor,
                            std::uint32_t offset, std::uint32_t* length, std::uint8_t* buffer, ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  const std::uint32_t asked = *length;
  *length = 0;
  if (asked == 0) return 0;
  std::vector<std::uint8_t> m = long_request(wire::long_op::kRead, server_database, descriptor, offset, asked);
  // Never smaller than a reply's header, which the exchange presets.
  std::vector<std::uint8_t> reply(std::max<std::size_t>(std::size_t{asked} + wire::kLongReadReplyExtra,
                                                        wire::kReplyBodyOffset),
                                  0);
  std::uint32_t received = 0;
  if (const ErrorCode e = exchange(c, m, reply, true, &received, origin)) return e;
  // The count is the server's word: it never reaches past what was asked
  // for or what arrived.
  if (received < wire::kLongReplyDataOffset) return err::kWeirdReply;
  const std::uint32_t named = wire::load_u32(reply.data() + wire::kLongReplyCountOffset, wire::host_order());
  const std::uint32_t count = std::min({named, asked, received - static_cast<std::uint32_t>(wire::kLongReplyDataOffset)});
  std::memcpy(buffer, reply.data() + wire::kLongReplyDataOffset, count);
  *length = count;
  return 0;
}

ErrorCode long_segment_upload(DbmsConnection* c, std::uint32_t server_database, std::uint8_t* descriptor,
                              std::uint32_t offset, std::span<const std::uint8_t> bytes, ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  if (bytes.empty()) return 0;
  const std::uint8_t operation = offset == 0 ? wire::long_op::kUploadFirst : wire::long_op::kUploadNext;
  std::vector<std::uint8_t> m = long_request(operation, server_database, descriptor, offset,
                                             static_cast<std::uint32_t>(bytes.size()));
  std::uint8_t* sent = m.data() + wire::kLongDescriptorOffset;
  if (operation == wire::long_op::kUploadNext) wire::set_long_field16(sent, wire::kLongFlagsAt, wire::kLongFlagRemote);
  m.resize(wire::kLongSegmentDataOffset + bytes.size());
  std::memcpy(m.data() + wire::kLongSegmentDataOffset, bytes.data(), bytes.size());
  // The segment's bytes follow the header: the base marks them as framed.
  wire::store_u32(m.data() + wire::kRequestBaseOffset, 1, wire::host_order());
  std::vector<std::uint8_t> reply(wire::kLongUploadReplyBytes, 0);
  std::uint32_t received = 0;
  if (const ErrorCode e = exchange(c, m, reply, false, &received, origin)) return e;
  if (received < wire::kLongReplyDescriptorOffset + wire::kLongDescriptorBytes) return err::kWeirdReply;
  // The server's descriptor, but the client's own flags, handle and progress.
  std::uint8_t kept[8];
  const std::uint16_t flags = wire::long_field16(descriptor, wire::kLongFlagsAt);
  std::memcpy(kept, descriptor + wire::kLongHandleAt, sizeof kept);
  std::memcpy(descriptor, reply.data() + wire::kLongReplyDescriptorOffset, wire::kLongDescriptorBytes);
  wire::set_long_field16(descriptor, wire::kLongFlagsAt, flags);
  std::memcpy(descriptor + wire::kLongHandleAt, kept, sizeof kept);
  return 0;
}

}  // namespace brenvox
