// Row blocks. A compressed row is its 16-bit length L, L encoded bytes and
// one padding byte when L is odd; the padding of the last row may be left
// off.
#include "engine/wire/row_block.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/wire/record_codec.h"

namespace brenvox::wire {
namespace {

constexpr std::size_t kRowLengthPrefix = 2;
constexpr std::uint32_t kMaxRecordLength = 0xFFFF;

// Rounds up to an even length: 5 gives 6, and 6 stays 6.
std::size_t padded(std::size_t n) { return n + (n & 1); }

// Collects one span per row, without its length prefix and padding. With a first length of 3, the
// span covers bytes 2 to 4 and the next prefix is looked for at 6.
bool read_compressed_rows(std::span<const std::uint8_t> rows, std::uint16_t count, ByteOrder order,
                          RowBlockView& view) {
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (rows.size() - at < kRowLengthPrefix) return false;
    const std::size_t length = load_u16(rows.data() + at, order);
    at += kRowLengthPrefix;
    if (rows.size() - at < length) return false;
    view.rows.push_back(rows.subspan(at, length));
    // The last row may lack its padding byte, so the step is cut at the end of the bytes. This
    // keeps at from passing rows.size(), which the unsigned subtractions above depend on; they
    // would otherwise wrap to a huge remainder.
    at = std::min(rows.size(), at + padded(length));
  }
  return true;
}

}  // namespace

void row_block_write_header(const RowBlockHeader& header, ByteOrder order, std::span<std::uint8_t> out) {
  std::uint8_t* h = out.first(kRowBlockHeaderBytes).data();
  store_u32(h + kRowBlockStatusAt, header.status, order);
  h[kRowBlockKindAt] = kRowBlockReplyKind;
  std::memcpy(h + kRowBlockStatementAt, &header.statement_id, 4);
  store_u32(h + kRowBlockDescriptionAt, header.description_position, order);
  h[kRowBlockLastAt] = header.last ? 1 : 0;
  h[kRowBlockCompressedAt] = header.compressed ? 1 : 0;
  store_u16(h + kRowBlockCountAt, header.row_count, order);
  store_u32(h + kRowBlockLengthAt, header.row_length, order);
}

bool row_block_read_header(std::span<const std::uint8_t> block, ByteOrder order, RowBlockHeader& header) {
  if (block.size() < kRowBlockHeaderBytes) return false;
  const std::uint8_t* h = block.data();
  header.status = load_u32(h + kRowBlockStatusAt, order);
  std::memcpy(&header.statement_id, h + kRowBlockStatementAt, 4);
  header.description_position = load_u32(h + kRowBlockDescriptionAt, order);
  header.last = h[kRowBlockLastAt] != 0;
  header.compressed = h[kRowBlockCompressedAt] != 0;
  header.row_count = load_u16(h + kRowBlockCountAt, order);
  header.row_length = load_u32(h + kRowBlockLengthAt, order);
  return true;
}

// The two limits are checked before out is touched. A refusal inside the row loop leaves the
// header and the rows written so far in out, so its content counts only after kOk.
ErrorCode row_block_write(const RowBlockHeader& header, const std::vector<std::vector<std::uint8_t>>& rows,
                           ByteOrder order, std::vector<std::uint8_t>& out) {
  // These limits make the narrowing casts below lossless: the row count goes into 16 bits, and so
  // does the length handed to the codec. Uncompressed rows may be longer than 65,535 bytes.
  if (rows.size() > kRowBlockMaxRows || (header.compressed && header.row_length > kMaxRecordLength)) {
    return err::kRowSizeExceeded;
  }
  RowBlockHeader counted = header;
  counted.row_count = static_cast<std::uint16_t>(rows.size());
  out.assign(kRowBlockHeaderBytes, 0);
  row_block_write_header(counted, order, out);
  for (const auto& row : rows) {
    if (row.size() != header.row_length) return err::kRowSizeExceeded;
    if (!header.compressed) {
      out.insert(out.end(), row.begin(), row.end());
      continue;
    }
    const auto length = static_cast<std::uint16_t>(row.size());
    std::vector<std::uint8_t> encoded(record_encode_bound(length));
    // Passed in as the room in the buffer and returned as the bytes used. The codec's bound can
    // exceed what 16 bits hold, so the room is capped instead of being cut to its low bits.
    std::uint16_t encoded_length = static_cast<std::uint16_t>(std::min<std::size_t>(encoded.size(), 0xFFFF));
    if (record_encode(row.data(), length, encoded.data(), &encoded_length) != err::kOk) {
      return err::kRowSizeExceeded;
    }
    const std::size_t at = out.size();
    // Growing with zeros also sets the padding byte. The prefix stores the unpadded length: 5
    // encoded bytes take 2 + 6 = 8 bytes in the block, behind a prefix of 5.
    out.resize(at + kRowLengthPrefix + padded(encoded_length), 0);
    store_u16(out.data() + at, encoded_length, order);
    std::memcpy(out.data() + at + kRowLengthPrefix, encoded.data(), encoded_length);
  }
  return err::kOk;
}

ErrorCode row_block_read(std::span<const std::uint8_t> block, ByteOrder order, RowBlockView& view) {
  // The size test must come first, since it is what makes the kind byte readable.
  if (block.size() < kRowBlockHeaderBytes || block[kRowBlockKindAt] != kRowBlockReplyKind) {
    return err::kPageMismatch;
  }
  return row_block_read_reply(block, order, view);
}

ErrorCode row_block_read_reply(std::span<const std::uint8_t> block, ByteOrder order, RowBlockView& view) {
  // Everything is gathered in a local view, so the caller's view changes only when the whole block
  // was accepted.
  RowBlockView read;
  RowBlockHeader& h = read.header;
  if (!row_block_read_header(block, order, h)) return err::kPageMismatch;
  const std::span<const std::uint8_t> body = block.subspan(kRowBlockHeaderBytes);
  // Rows of no length would pass the size test below with any count, since their product is 0.
  if (h.row_count > 0 && h.row_length == 0) return err::kPageMismatch;

  if (h.compressed) {
    if (h.row_length > kMaxRecordLength || !read_compressed_rows(body, h.row_count, order, read)) {
      return err::kPageMismatch;
    }
  } else {
    // Both factors come from the received header, and their product can exceed 32 bits, so it is
    // made in 64. Three rows of 20 need 60 bytes of body; further bytes are no error.
    const std::uint64_t bytes = std::uint64_t{h.row_count} * h.row_length;
    if (bytes > body.size()) return err::kPageMismatch;
    for (std::uint16_t i = 0; i < h.row_count; ++i) {
      read.rows.push_back(body.subspan(std::size_t{i} * h.row_length, h.row_length));
    }
  }

  if (h.description_position != 0) {
    // A position equal to the body's size is refused too, as no description byte would follow it.
    if (h.description_position >= body.size()) return err::kPageMismatch;
    // When rows are present and the position is 0, neither branch is taken, and bytes left behind
    // the rows are ignored.
    read.description = body.subspan(h.description_position);
  } else if (h.row_count == 0 && !body.empty()) {
    read.description = body;
  }
  view = std::move(read);
  return err::kOk;
}

// Meant for views of compressed blocks, whose 16-bit prefixes keep row.size() within the cast
// below. As in writing, produced goes in as the room and comes back as the length decoded, which
// must equal row_length exactly. After a failure out holds no usable row.
ErrorCode row_block_decode_row(const RowBlockView& view, std::size_t i, std::vector<std::uint8_t>& out) {
  if (i >= view.rows.size() || view.header.row_length > kMaxRecordLength) return err::kRowSizeExceeded;
  const std::span<const std::uint8_t> row = view.rows[i];
  out.assign(view.header.row_length, 0);
  std::uint16_t produced = static_cast<std::uint16_t>(view.header.row_length);
  if (record_decode(row.data(), static_cast<std::uint16_t>(row.size()), out.data(), &produced) !=
          err::kOk ||
      produced != view.header.row_length) {
    return err::kRowSizeExceeded;
  }
  return err::kOk;
}

}  // namespace brenvox::wire
