// The row block: a 40-byte header and then the rows of one reply of reply
// kind 4, either fixed rows of one row length each, or rows encoded by the
// record codec, each behind a 16-bit length and padded to an even length.
// The dataserver writes blocks, the engine reads them (and builds local
// blocks of the same form). Readers check every row against the bytes
// received before a cursor ever touches one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/wire/byte_fields.h"
#include "engine/wire/format_errors.h"

namespace brenvox::wire {

constexpr std::size_t kRowBlockHeaderBytes = 40;
constexpr std::uint8_t kRowBlockReplyKind = 4;

struct RowBlockHeader {
  std::uint32_t status = 0;
  // The dataserver's statement id: opaque, kept in the dataserver's byte
  // order, so it is copied and never converted.
  std::uint32_t statement_id = 0;
  // Where a cursor description in the same reply starts, counted from the
  // end of the header; 0 for none.
  std::uint32_t description_position = 0;
  bool last = false;
  bool compressed = false;
  std::uint16_t row_count = 0;
  std::uint32_t row_length = 0;  // a fixed row, or a decoded one
};

// A read block: it borrows the block's bytes, which must outlive it.
struct RowBlockView {
  RowBlockHeader header;
  // Each row's bytes inside the block: the fixed row, or its encoded form.
  std::vector<std::span<const std::uint8_t>> rows;
  // The cursor description carried in the reply, or empty.
  std::span<const std::uint8_t> description;
};

// Writes a block of the given rows, each row_length bytes, encoding them
// when the header says compressed; the header's row count is taken from
// rows. Returns kOk, or kRowSizeExceeded for a row of another length, more
// than 65,535 rows, or a row the codec cannot hold.
FormatCode row_block_write(const RowBlockHeader& header, const std::vector<std::vector<std::uint8_t>>& rows,
                           ByteOrder order, std::vector<std::uint8_t>& out);

// Reads a received block. Refuses with kPageMismatch a block shorter than
// its header, of another reply kind, whose rows do not lie inside the bytes
// received, or whose description position lies outside them; kOk otherwise.
FormatCode row_block_read(std::span<const std::uint8_t> block, ByteOrder order, RowBlockView& view);

// Decodes row i of a compressed block into out (header.row_length bytes).
// Any failure, a row that decodes short included, is kRowSizeExceeded.
FormatCode row_block_decode_row(const RowBlockView& view, std::size_t i, std::vector<std::uint8_t>& out);

}  // namespace brenvox::wire
