// Row blocks. A compressed row is its 16-bit length L, L encoded bytes and
// one padding byte when L is odd; the padding of the last row may be left
// off.
#include "engine/wire/row_block.h"

#include <cstring>

#include "engine/wire/record_codec.h"

namespace brenvox::wire {
namespace {

constexpr std::size_t kStatusAt = 16, kReplyKindAt = 22, kStatementIdAt = 24, kDescriptionAt = 28,
                      kLastAt = 32, kCompressedAt = 33, kRowCountAt = 34, kRowLengthAt = 36;
constexpr std::size_t kRowLengthPrefix = 2;
constexpr std::uint32_t kMaxRecordLength = 0xFFFF;

std::size_t padded(std::size_t n) { return n + (n & 1); }

bool read_compressed_rows(std::span<const std::uint8_t> rows, std::uint16_t count, ByteOrder order,
                          RowBlockView& view) {
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (rows.size() - at < kRowLengthPrefix) return false;
    const std::size_t length = load_u16(rows.data() + at, order);
    at += kRowLengthPrefix;
    if (rows.size() - at < length) return false;
    view.rows.push_back(rows.subspan(at, length));
    at = std::min(rows.size(), at + padded(length));
  }
  return true;
}

}  // namespace

FormatCode row_block_write(const RowBlockHeader& header, const std::vector<std::vector<std::uint8_t>>& rows,
                           ByteOrder order, std::vector<std::uint8_t>& out) {
  if (rows.size() > 0xFFFF || (header.compressed && header.row_length > kMaxRecordLength)) {
    return format_code::kRowSizeExceeded;
  }
  out.assign(kRowBlockHeaderBytes, 0);
  store_u32(out.data() + kStatusAt, header.status, order);
  out[kReplyKindAt] = kRowBlockReplyKind;
  std::memcpy(out.data() + kStatementIdAt, &header.statement_id, 4);
  store_u32(out.data() + kDescriptionAt, header.description_position, order);
  out[kLastAt] = header.last ? 1 : 0;
  out[kCompressedAt] = header.compressed ? 1 : 0;
  store_u16(out.data() + kRowCountAt, static_cast<std::uint16_t>(rows.size()), order);
  store_u32(out.data() + kRowLengthAt, header.row_length, order);
  for (const auto& row : rows) {
    if (row.size() != header.row_length) return format_code::kRowSizeExceeded;
    if (!header.compressed) {
      out.insert(out.end(), row.begin(), row.end());
      continue;
    }
    const auto length = static_cast<std::uint16_t>(row.size());
    std::vector<std::uint8_t> encoded(record_encode_bound(length));
    std::uint16_t encoded_length = static_cast<std::uint16_t>(std::min<std::size_t>(encoded.size(), 0xFFFF));
    if (record_encode(row.data(), length, encoded.data(), &encoded_length) != format_code::kOk) {
      return format_code::kRowSizeExceeded;
    }
    const std::size_t at = out.size();
    out.resize(at + kRowLengthPrefix + padded(encoded_length), 0);
    store_u16(out.data() + at, encoded_length, order);
    std::memcpy(out.data() + at + kRowLengthPrefix, encoded.data(), encoded_length);
  }
  return format_code::kOk;
}

FormatCode row_block_read(std::span<const std::uint8_t> block, ByteOrder order, RowBlockView& view) {
  constexpr FormatCode kBad = format_code::kPageMismatch;
  if (block.size() < kRowBlockHeaderBytes || block[kReplyKindAt] != kRowBlockReplyKind) return kBad;
  RowBlockView read;
  RowBlockHeader& h = read.header;
  h.status = load_u32(block.data() + kStatusAt, order);
  std::memcpy(&h.statement_id, block.data() + kStatementIdAt, 4);
  h.description_position = load_u32(block.data() + kDescriptionAt, order);
  h.last = block[kLastAt] != 0;
  h.compressed = block[kCompressedAt] != 0;
  h.row_count = load_u16(block.data() + kRowCountAt, order);
  h.row_length = load_u32(block.data() + kRowLengthAt, order);
  const std::span<const std::uint8_t> body = block.subspan(kRowBlockHeaderBytes);
  if (h.row_count > 0 && h.row_length == 0) return kBad;

  if (h.compressed) {
    if (h.row_length > kMaxRecordLength || !read_compressed_rows(body, h.row_count, order, read)) {
      return kBad;
    }
  } else {
    const std::uint64_t bytes = std::uint64_t{h.row_count} * h.row_length;
    if (bytes > body.size()) return kBad;
    for (std::uint16_t i = 0; i < h.row_count; ++i) {
      read.rows.push_back(body.subspan(std::size_t{i} * h.row_length, h.row_length));
    }
  }

  if (h.description_position != 0) {
    if (h.description_position >= body.size()) return kBad;
    read.description = body.subspan(h.description_position);
  } else if (h.row_count == 0 && !body.empty()) {
    read.description = body;
  }
  view = std::move(read);
  return format_code::kOk;
}

FormatCode row_block_decode_row(const RowBlockView& view, std::size_t i, std::vector<std::uint8_t>& out) {
  if (i >= view.rows.size() || view.header.row_length > kMaxRecordLength) return format_code::kRowSizeExceeded;
  const std::span<const std::uint8_t> row = view.rows[i];
  out.assign(view.header.row_length, 0);
  std::uint16_t produced = static_cast<std::uint16_t>(view.header.row_length);
  if (record_decode(row.data(), static_cast<std::uint16_t>(row.size()), out.data(), &produced) !=
          format_code::kOk ||
      produced != view.header.row_length) {
    return format_code::kRowSizeExceeded;
  }
  return format_code::kOk;
}

}  // namespace brenvox::wire
