// The row block: a 40-byte header and then the rows of one reply of reply
// kind 4, either fixed rows of one row length each, or rows encoded by the
// record codec, each behind a 16-bit length and padded to an even length;
// a cursor description may stand behind the rows. The dataserver writes
// blocks, the engine reads them (and builds local blocks of the same form).
// Readers check every row against the bytes received before a cursor ever
// touches one. This is the one home of the block's header layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"

namespace brenvox::wire {

// The header is a reply header whose words carry the block's fields.
constexpr std::size_t kRowBlockHeaderBytes = kReplyBodyOffset;
constexpr std::uint8_t kRowBlockReplyKind = 4;
constexpr std::size_t kRowBlockStatusAt = kReplyErrorOffset, kRowBlockKindAt = kReplyKindOffset;
constexpr std::size_t kRowBlockStatementAt = kReplyWordsOffset, kRowBlockDescriptionAt = 28;
constexpr std::size_t kRowBlockLastAt = 32, kRowBlockCompressedAt = 33;
constexpr std::size_t kRowBlockCountAt = 34, kRowBlockLengthAt = 36;
constexpr std::uint32_t kRowBlockMaxRows = 0xFFFF;  // the row count is 16 bits

struct RowBlockHeader {
  std::uint32_t status = 0;
  // The dataserver's statement id: opaque, kept in the dataserver's byte
  // order, so it is copied and never converted.
  std::uint32_t statement_id = 0;
  // Where a cursor description in the same reply starts, counted from the
  // end of the header, behind the rows; 0 for none, except that a block
  // without rows carries one right after the header when any bytes follow.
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
  // The cursor description carried in the reply, up to the block's end, or
  // empty.
  std::span<const std::uint8_t> description;
};

// Writes the header's fields and the reply kind into the first
// kRowBlockHeaderBytes bytes of out, which must hold them; the other bytes
// (the transport area, the links) are left alone.
void row_block_write_header(const RowBlockHeader& header, ByteOrder order, std::span<std::uint8_t> out);

// Reads the header of a block; false when the block is shorter than one.
// The reply kind is not looked at.
bool row_block_read_header(std::span<const std::uint8_t> block, ByteOrder order, RowBlockHeader& header);

// Writes a block of the given rows, each row_length bytes, encoding them
// when the header says compressed; the header's row count is taken from
// rows. Returns kOk, or kRowSizeExceeded for a row of another length, more
// than kRowBlockMaxRows rows, or a row the codec cannot hold.
ErrorCode row_block_write(const RowBlockHeader& header, const std::vector<std::vector<std::uint8_t>>& rows,
                           ByteOrder order, std::vector<std::uint8_t>& out);

// Reads a received block. Refuses with kPageMismatch a block shorter than
// its header, of another reply kind, whose rows do not lie inside the bytes
// received, or whose description position lies outside them; kOk otherwise.
ErrorCode row_block_read(std::span<const std::uint8_t> block, ByteOrder order, RowBlockView& view);

// As row_block_read for a reply whose kind the reply reader has already
// taken, from its kind byte or from the alternate one that stands in for a
// kind byte of 0; the reply kind is therefore not checked again.
ErrorCode row_block_read_reply(std::span<const std::uint8_t> block, ByteOrder order, RowBlockView& view);

// Decodes row i of a compressed block into out (header.row_length bytes).
// Any failure, a row that decodes short included, is kRowSizeExceeded.
ErrorCode row_block_decode_row(const RowBlockView& view, std::size_t i, std::vector<std::uint8_t>& out);

}  // namespace brenvox::wire
