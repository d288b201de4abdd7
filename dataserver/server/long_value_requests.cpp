// Long-value requests, row descriptors and stored values for statements.
#include "dataserver/server/long_value_requests.h"

#include "dataserver/server/database_access.h"
#include "dataserver/server/long_value_store.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/statement_requests.h"
#include "engine/base/error_codes.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Serves a client's reads and uploads of long values from the connection's store, and joins that
// store to statements in both directions. A request passes its size, database and segment checks
// first; then a read returns bytes, while an upload begins or finds an entry and appends to it.
// The upload's reply carries a descriptor naming the entry, which the client sends back with the
// next segment. Result rows get descriptors of the same form, and parameters that name entries are
// swapped for the entries' bytes before the statement uses them.
constexpr std::size_t t = kMessageTransportBytes;
constexpr std::uint16_t kDescriptorFirstWord = kLongDescriptorBytes - 2;

// A descriptor naming an entry of the store: what the client may not read
// of it, the server fills.
void describe_entry(std::uint8_t* d, std::uint32_t database, std::uint32_t entry, std::uint32_t length) {
  // Only these six fields are written. The other bytes stay as the caller left them: the client's
  // own in an upload, zeros for a result row.
  set_long_field16(d, 0, kDescriptorFirstWord);
  set_long_field16(d, kLongFlagsAt, kLongFlagRemote);
  set_long_field32(d, kLongLengthAt, length);
  set_long_field32(d, kLongServerDatabaseAt, database);
  set_long_field32(d, kLongStoreEntryAt, entry);
  set_long_field16(d, kLongInStoreAt, kLongInStore);
}

// The reason goes to the server's log; the reply is built from the code alone.
Reply refuse(ServerConnection& c, brenvox::ErrorCode code, const char* why) {
  c.server().log("connection %u: long value: %s", c.id(), why);
  return error_reply(code);
}

}  // namespace

Reply handle_long_value(ServerConnection& c, std::span<const std::uint8_t> m) {
  // The offset constants count from the start of the transport area, which m no longer holds, so t
  // is taken off each. This check must come before the reads at fixed offsets below.
  if (m.size() < kLongRequestBytes - t) return refuse(c, brenvox::err::kRecordInconsistent, "a short request");
  const std::uint8_t operation = m[kLongOperationOffset - t];
  const std::uint32_t offset = request_header_word(c, m, kLongSegmentOffsetOffset);
  const std::uint32_t length = request_header_word(c, m, kLongSegmentLengthOffset);
  std::uint8_t descriptor[kLongDescriptorBytes];
  // A copy, because an upload rewrites the descriptor and sends it back.
  std::copy_n(m.begin() + (kLongDescriptorOffset - t), kLongDescriptorBytes, descriptor);
  const std::uint32_t database = long_field32(descriptor, kLongServerDatabaseAt);
  if (!c.databases().name(database)) return refuse(c, brenvox::err::kUnknownDatabase, "a database the client has not open");
  if (length > kLongSegmentMax) return refuse(c, brenvox::err::kRecordInconsistent, "a segment beyond the largest");
  LongValueStore& store = c.long_values();

  if (operation == long_op::kRead) {
    const std::uint32_t capacity = request_header_word(c, m, kRequestCapacityOffset);
    // The room is judged by the length asked for, not by the bytes found, so a read near a value's
    // end can be refused although its shorter answer would fit.
    if (std::uint64_t{length} + kLongReadReplyExtra - t > capacity)
      return refuse(c, brenvox::err::kReceiveBufferTooSmall, "a segment beyond the reply's room");
    if (long_field16(descriptor, kLongInStoreAt) != kLongInStore) return refuse(c, brenvox::err::kRecordInconsistent, "a value not kept here");
    // The store ties the entry to the database and cuts the range at the value's end; a short or
    // empty segment is a normal answer.
    const auto bytes = store.read(long_field32(descriptor, kLongStoreEntryAt), database, offset, length);
    if (!bytes) return refuse(c, brenvox::err::kRecordInconsistent, "a segment of no kept value");
    return long_segment_reply(*bytes);
  }

  if (operation != long_op::kUploadFirst && operation != long_op::kUploadNext)
    return refuse(c, brenvox::err::kRecordInconsistent, "an unknown operation");
  // Must precede subspan, whose behaviour is undefined past the message's end. Bytes after the
  // segment are ignored.
  if (m.size() < kLongSegmentDataOffset - t + std::size_t{length}) return refuse(c, brenvox::err::kRecordInconsistent, "a short segment");
  const std::span<const std::uint8_t> segment = m.subspan(kLongSegmentDataOffset - t, length);
  const std::uint32_t total = long_field32(descriptor, kLongLengthAt);
  std::uint32_t entry;
  LongValueStore::Outcome outcome;
  if (operation == long_op::kUploadFirst) {
    // Tested before the entry is made, so a refusal here leaves no entry behind.
    if (offset != 0) return refuse(c, brenvox::err::kRecordInconsistent, "a first segment not at the start");
    entry = store.begin_upload(database, total, &outcome);
    // The entry is 0 in this case too, so the outcome has to be looked at first to give the more
    // exact error.
    if (outcome == LongValueStore::Outcome::too_long)
      return refuse(c, brenvox::err::kInsufficientSpaceDiskStorageMedium, "a value longer than the longest kept");
    if (entry == 0) return refuse(c, brenvox::err::kResourcesUnavailable, "no room for the value");
  } else {
    entry = long_field32(descriptor, kLongStoreEntryAt);
    // An empty optional equals no number, so this one comparison refuses an unknown entry, one of
    // another database and a changed total.
    if (store.length(entry, database) != total) return refuse(c, brenvox::err::kRecordInconsistent, "a segment of no value in upload");
  }
  switch (store.append(entry, database, offset, segment)) {
    case LongValueStore::Outcome::taken:
      break;
    case LongValueStore::Outcome::store_full:
      return refuse(c, brenvox::err::kInsufficientSpaceDiskStorageMedium, "the connection's long values past their room");
    case LongValueStore::Outcome::misplaced:
      return refuse(c, brenvox::err::kRecordInconsistent, "a segment not where its value's bytes end");
    default:
      return refuse(c, brenvox::err::kResourcesUnavailable, "a segment the store did not take");
  }
  // For a value of 100 bytes sent as 60 and 40, the first reply names the entry, and the next
  // request brings that descriptor with offset 60.
  describe_entry(descriptor, database, entry, total);
  return long_descriptor_reply(descriptor);
}

// The keeper holds the connection by reference and must not outlive it.
query::LongValueKeeper long_value_keeper(ServerConnection& c, std::uint32_t database) {
  return [&c, database](std::span<const std::uint8_t> bytes, std::uint8_t* descriptor) {
    const std::uint32_t entry = c.long_values().keep(database, bytes);
    if (entry == 0) return false;
    // describe_entry leaves gaps, which would otherwise carry old memory to the client.
    std::fill_n(descriptor, kLongDescriptorBytes, 0);
    describe_entry(descriptor, database, entry, static_cast<std::uint32_t>(bytes.size()));
    return true;
  };
}

// Works in place: on false, the parameters before the failing one are already replaced.
bool take_long_values(ServerConnection& c, std::uint32_t database, std::vector<query::BoundValue>& parameters,
                      std::string* why) {
  using Kind = query::BoundValue::Kind;
  for (query::BoundValue& p : parameters) {
    if (p.kind != Kind::stored_long_blob && p.kind != Kind::stored_long_text) continue;
    // The parameter's integer is the entry's number, not a value.
    auto bytes = c.long_values().read_whole(static_cast<std::uint32_t>(p.integer), database);
    if (!bytes) {
      *why = "a long value that was never uploaded in full";
      return false;
    }
    if (p.kind == Kind::stored_long_text) {
      p.kind = Kind::text;
      // Text is kept in the client's character set, so it is converted only here; blobs pass
      // unchanged.
      p.bytes = brenvox::cp1252_to_utf8(*bytes);
    } else {
      p.kind = Kind::blob;
      p.bytes = std::move(*bytes);
    }
  }
  return true;
}

}  // namespace dataserver
