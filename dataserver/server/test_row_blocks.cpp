// Test blocks of rows: each variant is one row of kVariants.
#include "dataserver/server/test_row_blocks.h"

#include <cstring>
#include <vector>

#include "dataserver/server/server_connection.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/row_block.h"
#include "engine/wire/row_layout.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

constexpr std::uint32_t kOpenStatement = 77;  // the id of a statement with pages still to come

enum class Fault {
  none,
  rows_overrun,      // the row count promises more rows than the bytes hold
  column_outside,    // a column of the description lies past the row's end
  length_mismatch,   // the description's row length is not the block's
  corrupt_row,       // a compressed row that does not decode
  hidden_too_many,   // more hidden columns than columns
};

struct Variant {
  const char* name;
  int first, count;  // the rows hold first, first + 1, ...
  bool last, compressed, described;
  Fault fault;
  const char* held_page;  // the variant sent for the next request, or null
};

constexpr Variant kVariants[] = {
    {"rows", 1, 3, true, false, true, Fault::none, nullptr},
    {"compressed", 1, 3, true, true, true, Fault::none, nullptr},
    {"empty", 1, 0, true, false, true, Fault::none, nullptr},
    {"pages", 1, 2, false, false, true, Fault::none, "page2"},
    {"page2", 3, 2, true, false, false, Fault::none, nullptr},
    {"open", 1, 2, false, false, true, Fault::none, nullptr},
    {"overrun", 1, 3, true, false, true, Fault::rows_overrun, nullptr},
    {"outside", 1, 3, true, false, true, Fault::column_outside, nullptr},
    {"length", 1, 3, true, false, true, Fault::length_mismatch, nullptr},
    {"corrupt", 1, 1, true, true, true, Fault::corrupt_row, nullptr},
    {"hidden", 1, 3, true, false, true, Fault::hidden_too_many, nullptr},
};

brenvox::ByteOrder layout_order() {
  return host_order() == ByteOrder::big ? brenvox::ByteOrder::big : brenvox::ByteOrder::little;
}

// The cursor description of the one column behind the rows.
std::vector<std::uint8_t> description(const std::string& cursor, const brenvox::ColumnDescriptor& column,
                                      std::uint32_t row_length, const Variant& v) {
  std::vector<std::uint8_t> d(kDescriptionColumnsOffset + brenvox::kColumnDescriptorSize, 0);
  std::memcpy(d.data() + kDescriptionNameOffset, cursor.data(), std::min<std::size_t>(cursor.size(), 31));
  const std::uint32_t described_length = v.fault == Fault::length_mismatch ? row_length + 2 : row_length;
  store_u32(d.data() + kDescriptionRowLengthOffset, described_length, host_order());
  d[kDescriptionHiddenOffset] = v.fault == Fault::hidden_too_many ? 2 : 0;
  store_u16(d.data() + kDescriptionCountOffset, 1, host_order());
  brenvox::ColumnDescriptor written = column;
  if (v.fault == Fault::column_outside) written.data_offset = static_cast<std::uint16_t>(row_length);
  brenvox::column_descriptor_write(written, layout_order(), d.data() + kDescriptionColumnsOffset);
  return d;
}

Reply block_reply(const std::string& cursor, const Variant& v) {
  brenvox::ColumnDescriptor column;
  std::strcpy(column.name, "n");
  column.type = brenvox::type_word_of(brenvox::SC_SIGNED, 4);
  const std::uint32_t row_length = brenvox::compute_row_layout(1, &column);
  std::vector<std::vector<std::uint8_t>> rows;
  for (int i = 0; i < v.count; ++i) {
    std::vector<std::uint8_t> row(row_length, 0);
    const std::int32_t n = v.first + i;
    std::memcpy(row.data() + column.data_offset, &n, sizeof n);
    rows.push_back(row);
  }
  RowBlockHeader h;
  h.last = v.last;
  h.compressed = v.compressed;
  h.row_length = row_length;
  h.statement_id = v.last ? 0 : kOpenStatement;
  std::vector<std::uint8_t> block;
  row_block_write(h, rows, host_order(), block);
  if (v.fault == Fault::corrupt_row) {
    // One run item that claims more bytes than the row holds.
    const std::uint8_t run[] = {0xFF, 0x01};
    block.resize(kRowBlockHeaderBytes + 2);
    store_u16(block.data() + kRowBlockHeaderBytes, sizeof run, host_order());
    block.insert(block.end(), std::begin(run), std::end(run));
  }
  if (v.described) {
    const std::size_t at = block.size() - kRowBlockHeaderBytes;
    h.row_count = static_cast<std::uint16_t>(v.fault == Fault::rows_overrun ? v.count + 2 : v.count);
    h.description_position = static_cast<std::uint32_t>(at);
    // A block without rows carries its description right after the header.
    if (v.count == 0) h.description_position = 0;
    row_block_write_header(h, host_order(), block);
    const std::vector<std::uint8_t> d = description(cursor, column, row_length, v);
    block.insert(block.end(), d.begin(), d.end());
  }
  block[kReplyOriginOffset] = static_cast<std::uint8_t>(ErrorOrigin::server);
  block[kReplyOrderOffset] = kSameByteOrder;
  return Reply(block.begin() + kMessageTransportBytes, block.end());
}

const Variant* find_variant(const std::string& name) {
  for (const Variant& v : kVariants)
    if (name == v.name) return &v;
  return nullptr;
}

}  // namespace

Reply test_row_block(ServerConnection& c, const std::string& cursor, const std::string& variant) {
  const Variant* v = find_variant(variant);
  if (!v) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  if (v->held_page) c.held_test_reply() = block_reply(cursor, *find_variant(v->held_page));
  return block_reply(cursor, *v);
}

}  // namespace dataserver
