// Writing and checking the request for the list of DAL databases.
#include "engine/wire/database_list_request.h"

#include <algorithm>

#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"

namespace brenvox::wire {
namespace {

// Writes and reads the request field by field in the byte order the caller names. Position words
// stand in fixed column order, while offset pairs stand in row order and are found through those
// positions. The reader stops at the first check that fails, and by then out may already hold some
// of the fields.
constexpr std::int16_t kAbsent = -1;

}  // namespace

void write_database_list_request(const DatabaseListRequest& request, ByteOrder order, std::uint8_t* out) {
  for (std::size_t i = 0; i < kDatabaseListRequestBytes; ++i) out[i] = 0;
  store_u32(out + kRequestLengthOffset, static_cast<std::uint32_t>(kDatabaseListRequestBytes), order);
  out[kRequestKindOffset] = op::kDescribeDatabases;
  store_u32(out + kListReplySizeAt, request.reply_size, order);
  store_u32(out + kListRowLengthAt, request.row_length, order);
  std::int16_t position = 0;
  for (int c = 0; c < kListColumnCount; ++c) {
    const DatabaseListField& f = request.fields[c];
    // Only present columns take a position, so the pairs stay packed: with name absent the words
    // are 0, -1, 1 and access has its pair at 62 + 4 * 1 = 66.
    const std::int16_t at = f.present ? position++ : kAbsent;
    store_u16(out + kListPositionsAt + 2 * c, static_cast<std::uint16_t>(at), order);
    if (!f.present) continue;
    std::uint8_t* pair = out + kListOffsetPairsAt + kListPairBytes * static_cast<std::size_t>(at);
    store_u16(pair, f.data_offset, order);
    store_u16(pair + 2, f.null_offset, order);
  }
}

DatabaseListRefusal read_database_list_request(std::span<const std::uint8_t> sent, ByteOrder order,
                                               DatabaseListRequest* out) {
  constexpr std::size_t t = kMessageTransportBytes;
  if (sent.size() < kDatabaseListRequestBytes - t) return DatabaseListRefusal::short_message;
  const std::uint8_t* m = sent.data() - t;  // offsets below count the transport area
  out->reply_size = load_u32(m + kListReplySizeAt, order);
  out->row_length = load_u32(m + kListRowLengthAt, order);
  // A row never outgrows the list's fixed reply, whatever size the request names.
  if (out->row_length == 0 || out->row_length > std::min(out->reply_size, kDatabaseListReplySize))
    return DatabaseListRefusal::bad_row_length;
  for (int c = 0; c < kListColumnCount; ++c) {
    DatabaseListField& f = out->fields[c];
    // The signed cast turns a stored 0xFFFF back into -1, the absent mark; other negative values
    // are refused below.
    const auto at = static_cast<std::int16_t>(load_u16(m + kListPositionsAt + 2 * c, order));
    f.present = at != kAbsent;
    if (!f.present) continue;
    if (at < 0 || at >= kListColumnCount) return DatabaseListRefusal::bad_position;
    const std::uint8_t* pair = m + kListOffsetPairsAt + kListPairBytes * static_cast<std::size_t>(at);
    f.data_offset = load_u16(pair, order);
    f.null_offset = load_u16(pair + 2, order);
    // A name takes 33 bytes, so in a 40-byte row its data may start at 7 but not at 8.
    if (std::uint32_t{f.data_offset} + kListFieldBytes[c] > out->row_length || f.null_offset >= out->row_length)
      return DatabaseListRefusal::field_outside_row;
  }
  return DatabaseListRefusal::none;
}

}  // namespace brenvox::wire
