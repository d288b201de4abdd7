// The connection's boundary for a client that takes this server for a
// big-endian machine; the conversions of fields are the server's own.
#include "dataserver/server/peer_byte_order.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/server/big_endian_codec.h"
#include "dataserver/server/reply_writer.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/message_header.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/record_codec.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/row_block.h"
#include "engine/wire/statement_records.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
constexpr std::size_t t = kMessageTransportBytes;
// Replies are built in this host's order before they are converted.
constexpr brenvox::ByteOrder kLayoutOrder =
    host_order() == ByteOrder::little ? brenvox::ByteOrder::little : brenvox::ByteOrder::big;

// The conversions count offsets from the transport area, which is not sent.
std::vector<std::uint8_t> with_transport_area(const std::vector<std::uint8_t>& m) {
  // Zeros fill the transport area, so offsets such as kReplyKindOffset index the copy directly;
  // the callers cut the first t bytes off again.
  std::vector<std::uint8_t> framed(t + m.size(), 0);
  std::copy(m.begin(), m.end(), framed.begin() + t);
  return framed;
}

std::uint16_t host16(const std::vector<std::uint8_t>& r, std::size_t at) { return load_u16(&r[at], host_order()); }
std::uint32_t host32(const std::vector<std::uint8_t>& r, std::size_t at) { return load_u32(&r[at], host_order()); }

// The columns of a row reply: from its description, else those its
// handler named.
bool row_columns(const std::vector<std::uint8_t>& r, const std::vector<brenvox::ColumnDescriptor>& known,
                 std::vector<brenvox::ColumnDescriptor>* out) {
  // A description offset of zero means that the block carries none. Any other value counts from
  // the end of the block header, hence the sum for d.
  const std::uint32_t description = host32(r, kRowBlockDescriptionAt);
  if (description == 0) {
    *out = known;
    return !known.empty();
  }
  const std::size_t d = kRowBlockHeaderBytes + std::size_t{description};
  if (d + kDescriptionColumnsOffset > r.size()) return false;
  const std::uint16_t count = host16(r, d + kDescriptionCountOffset);
  out->resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Comparing at with the size first keeps r.size() - at from wrapping round to a huge length
    // when the count claims more columns than the reply holds.
    const std::size_t at = d + kDescriptionColumnsOffset + brenvox::kColumnDescriptorSize * i;
    if (at > r.size() || !brenvox::column_descriptor_read(&r[at], r.size() - at, kLayoutOrder, (*out)[i])) return false;
  }
  return true;
}

bool rows_to_big_endian(std::vector<std::uint8_t>& r, const std::vector<brenvox::ColumnDescriptor>& known) {
  const std::uint16_t count = host16(r, kRowBlockCountAt);
  // An empty block passes before the columns are looked up, so it needs neither a description nor
  // known columns.
  if (count == 0) return true;
  if (r[kRowBlockCompressedAt] != 0) return false;  // rows are sent fixed
  const std::size_t length = host32(r, kRowBlockLengthAt);
  std::vector<brenvox::ColumnDescriptor> columns;
  // All rows must lie inside the reply: 10 rows of 24 bytes need 240 bytes after the block header.
  if (!row_columns(r, known, &columns) || kRowBlockHeaderBytes + length * count > r.size()) return false;
  return convert_rows(std::span(r).subspan(kRowBlockHeaderBytes, length * count), length, columns,
                      BigEndianCodec(BigEndianCodec::Mode::encode));
}

}  // namespace

// The work is done on a separate row buffer, and insert is changed only after the last check has
// passed, so a false return leaves it as it came.
bool inserted_row_from_big_endian(brenvox::InsertRowStatement& insert, const catalog::CatalogTable& table) {
  std::vector<brenvox::ColumnDescriptor> columns(table.columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].type = table.columns[i].type;
  // The row size follows from the column types alone. It is held to 16 bits because stored_length
  // and the decoder's length are that wide: a row of 65536 bytes would be cut to 0.
  const std::uint32_t row_size = brenvox::compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());
  if (row_size == 0 || row_size > UINT16_MAX) return false;
  std::vector<std::uint8_t> row(row_size);
  if (insert.encoded) {
    // produced goes in as the room in row and comes back as the length decoded, which must match
    // the row size exactly.
    auto produced = static_cast<std::uint16_t>(row_size);
    if (insert.stored_length > insert.row.size() ||
        record_decode(insert.row.data(), insert.stored_length, row.data(), &produced) != brenvox::err::kOk ||
        produced != row_size)
      return false;
  } else {
    if (insert.stored_length != row_size || insert.row.size() < row_size) return false;
    std::copy_n(insert.row.begin(), row_size, row.begin());
  }
  if (!convert_rows(row, row_size, columns, BigEndianCodec(BigEndianCodec::Mode::decode))) return false;
  insert.row = std::move(row);
  // The row is now in its plain form, so the flag and the length have to describe that form.
  insert.encoded = 0;
  insert.stored_length = static_cast<std::uint16_t>(row_size);
  return true;
}

bool request_from_big_endian(std::vector<std::uint8_t>& message) {
  std::vector<std::uint8_t> framed = with_transport_area(message);
  // The conversion works on the copy, so message is untouched when it fails.
  if (!convert_request(framed, BigEndianCodec(BigEndianCodec::Mode::decode))) return false;
  message.assign(framed.begin() + t, framed.end());
  return true;
}

std::vector<std::uint8_t> reply_to_big_endian(std::vector<std::uint8_t> reply,
                                              const std::vector<brenvox::ColumnDescriptor>& columns) {
  std::vector<std::uint8_t> framed = with_transport_area(reply);
  if (framed.size() < kReplyBodyOffset) return reply;
  const bool rows = framed[kReplyKindOffset] == reply::kRows;
  // Rows go first: their count, length and description are read in host order, so this must happen
  // before convert_reply turns the reply's own fields.
  if ((rows && !rows_to_big_endian(framed, columns)) ||
      !convert_reply(framed, BigEndianCodec(BigEndianCodec::Mode::encode))) {
    // A failed conversion can leave framed partly turned, so the error reply starts from a fresh
    // buffer.
    framed = with_transport_area(error_reply(brenvox::err::kNotImplemented));
    convert_reply(framed, BigEndianCodec(BigEndianCodec::Mode::encode));
  }
  framed[kReplyOrderOffset] = 0;  // not the client's order
  return {framed.begin() + t, framed.end()};
}

}  // namespace dataserver
