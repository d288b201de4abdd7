/*
 * Checks the writer and reader of row blocks: a 40-byte header, then rows of fixed length or
 * compressed ones with a length in front, then perhaps a description. Some tests write a block and
 * read it back, others build the bytes by hand so that the reader meets blocks the writer would
 * not make. Reading a block only finds where its rows lie; compressed rows are unpacked one at a
 * time by row_block_decode_row, which needs the view that row_block_read filled.
 */
#include "engine/wire/row_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"

namespace brenvox::wire {
namespace {

using BlockBytes = std::vector<std::uint8_t>;

// Builds a header in little order by hand. Only the low 16 bits of the row length are set, so a
// test that wants a longer one writes bytes 38 and 39 itself. The description position at 28 stays
// 0.
BlockBytes header_bytes(std::uint16_t rows, std::uint32_t row_length, bool compressed) {
  BlockBytes b(kRowBlockHeaderBytes, 0);
  b[22] = kRowBlockReplyKind;
  b[33] = compressed ? 1 : 0;
  b[34] = static_cast<std::uint8_t>(rows);
  b[35] = static_cast<std::uint8_t>(rows >> 8);
  b[36] = static_cast<std::uint8_t>(row_length);
  b[37] = static_cast<std::uint8_t>(row_length >> 8);
  return b;
}

// The block is taken by value, so a shared header can be extended without changing the caller's
// copy.
BlockBytes with(BlockBytes b, std::initializer_list<std::uint8_t> more) {
  b.insert(b.end(), more);
  return b;
}

TEST(RowBlock, FixedAndCompressedBlocksRoundTrip) {
  // One row repeats a byte, one has no repeats and one is all zeros, so that the encoder meets
  // both runs and plain bytes.
  const std::vector<BlockBytes> rows = {BlockBytes(12, 0x20), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, BlockBytes(12, 0)};
  for (bool compressed : {false, true}) {
    for (ByteOrder order : {ByteOrder::little, ByteOrder::big}) {
      SCOPED_TRACE(testing::Message() << "compressed " << compressed);
      RowBlockHeader header;
      header.status = 5;
      header.statement_id = 0x01020304;
      header.last = true;
      header.compressed = compressed;
      header.row_length = 12;
      BlockBytes block;
      // The header's row count is not set here. The reader still has to find 3, so the writer
      // takes the count from the rows it is given.
      ASSERT_EQ(row_block_write(header, rows, order, block), err::kOk);
      RowBlockView view;
      ASSERT_EQ(row_block_read(block, order, view), err::kOk);
      EXPECT_EQ(view.header.row_count, 3);
      EXPECT_EQ(view.header.statement_id, 0x01020304u);
      EXPECT_TRUE(view.header.last);
      EXPECT_TRUE(view.description.empty());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        BlockBytes row(view.rows[i].begin(), view.rows[i].end());
        // Fixed rows can be compared as they are. Compressed ones are still encoded in the view,
        // and decoding replaces the bytes copied above with the unpacked row.
        if (compressed) {
          ASSERT_EQ(row_block_decode_row(view, i, row), err::kOk);
        }
        EXPECT_EQ(row, rows[i]);
      }
    }
  }
}

TEST(RowBlock, HeaderFieldsStandAtTheirOffsetsInThePeersOrder) {
  RowBlockHeader header;
  header.status = 0x0A0B0C0D;
  header.statement_id = 0x01020304;
  header.description_position = 0x0102;
  header.last = true;
  header.compressed = true;
  header.row_count = 0x0304;
  header.row_length = 0x05060708;
  // The filler 0xEE shows which bytes the writer leaves alone. The two bytes beyond the header
  // must keep it as well, which proves that nothing is written past byte 39.
  BlockBytes b(kRowBlockHeaderBytes + 2, 0xEE);
  row_block_write_header(header, ByteOrder::big, b);
  const BlockBytes expected = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  // transport area untouched
                          0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  // the links too
                          0x0A, 0x0B, 0x0C, 0x0D, 0xEE, 0xEE, 4,    0xEE};
  EXPECT_EQ(BlockBytes(b.begin(), b.begin() + 24), expected);
  // The statement id is copied as it stands, never turned.
  std::uint32_t id = 0;
  std::memcpy(&id, &b[24], 4);
  EXPECT_EQ(id, 0x01020304u);
  // From 28 on stand the description position in 4 bytes, the last and compressed flags, the row
  // count in 2 bytes and the row length in 4, with the high byte first.
  EXPECT_EQ(BlockBytes(b.begin() + 28, b.end()), (BlockBytes{0, 0, 1, 2, 1, 1, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE}));

  RowBlockHeader read;
  ASSERT_TRUE(row_block_read_header(b, ByteOrder::big, read));
  EXPECT_EQ(read.status, header.status);
  EXPECT_EQ(read.statement_id, header.statement_id);
  EXPECT_EQ(read.description_position, header.description_position);
  EXPECT_EQ(read.row_count, header.row_count);
  EXPECT_EQ(read.row_length, header.row_length);
  EXPECT_TRUE(read.last && read.compressed);
  EXPECT_FALSE(row_block_read_header(BlockBytes(kRowBlockHeaderBytes - 1, 0), ByteOrder::big, read));
}

TEST(RowBlock, CompressedRowsArePaddedToEvenLengths) {
  RowBlockHeader header;
  header.compressed = true;
  header.row_length = 7;
  BlockBytes block;
  ASSERT_EQ(row_block_write(header, {BlockBytes(7, 0x41), BlockBytes(7, 0x42)}, ByteOrder::little, block),
            err::kOk);
  // Each row is a literal of 7 (9 encoded bytes), padded to 10.
  EXPECT_EQ(block.size(), kRowBlockHeaderBytes + 2 * (2 + 10));
  // The length in front of a row leaves out the padding: it says 9 although 10 bytes follow. The
  // second length therefore stands at 40 + 2 + 10 = 52.
  EXPECT_EQ(block[40], 9);
  EXPECT_EQ(block[52], 9);
}

// No code is kept per case, because all of these blocks must be refused with kPageMismatch.
struct BadBlock {
  const char* what;
  BlockBytes block;
};

TEST(RowBlock, ReaderRefusesRowsOutsideTheBytesReceived) {
  const BadBlock cases[] = {
      {"shorter than the header", BlockBytes(39, 0)},
      {"another reply kind", [] {
         BlockBytes b = header_bytes(0, 4, false);
         b[22] = 3;
         return b;
       }()},
      {"fixed rows past the end", with(header_bytes(2, 4, false), {1, 2, 3, 4, 5, 6, 7})},
      {"row count times length beyond 32 bits", [] {
         // The length becomes 0xFFFF0000. Times 65535 rows that needs 48 bits, and a product kept
         // in 32 bits would wrap to 65536, so the size has to be worked out in a wider type.
         BlockBytes b = header_bytes(0xFFFF, 0, false);
         b[38] = b[39] = 0xFF;
         return b;
       }()},
      {"rows of length 0", header_bytes(1, 0, false)},
      {"compressed length prefix cut", with(header_bytes(2, 4, true), {2, 0, 4, 0x41, 0})},
      {"compressed row past the end", with(header_bytes(1, 4, true), {5, 0, 4, 0x41})},
      {"description outside the reply", [] {
         // Two bytes follow the header, so position 2 is exactly the end of the reply and leaves
         // no byte for a description.
         BlockBytes b = with(header_bytes(0, 4, false), {1, 2});
         b[28] = 2;
         return b;
       }()},
  };
  for (const BadBlock& c : cases) {
    SCOPED_TRACE(c.what);
    RowBlockView view;
    EXPECT_EQ(row_block_read(c.block, ByteOrder::little, view), err::kPageMismatch);
  }
}

TEST(RowBlock, DescriptionsAndTheLastRowsPadding) {
  RowBlockView view;
  // A reply without rows carries its description right after the header.
  const BlockBytes no_rows = with(header_bytes(0, 4, false), {9, 8, 7});
  ASSERT_EQ(row_block_read(no_rows, ByteOrder::little, view), err::kOk);
  EXPECT_EQ(BlockBytes(view.description.begin(), view.description.end()), (BlockBytes{9, 8, 7}));
  // With rows, at its position counted from the end of the header.
  BlockBytes b = with(header_bytes(1, 2, false), {1, 2, 0, 0, 5, 6});
  // Position 4 skips the row of 2 bytes and two bytes of padding, so the description is the last
  // two bytes.
  b[28] = 4;
  ASSERT_EQ(row_block_read(b, ByteOrder::little, view), err::kOk);
  EXPECT_EQ(BlockBytes(view.description.begin(), view.description.end()), (BlockBytes{5, 6}));
  // An odd last row may come without its padding byte; an empty row takes
  // only its length.
  const BlockBytes unpadded = with(header_bytes(2, 4, true), {0, 0, 3, 0, 4, 0x41, 0});
  ASSERT_EQ(row_block_read(unpadded, ByteOrder::little, view), err::kOk);
  // The second row has length 3 and the block ends right after it. A reader that insisted on the
  // padding byte would refuse this block.
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_TRUE(view.rows[0].empty());
  EXPECT_EQ(view.rows[1].size(), 3u);
}

TEST(RowBlock, DecodingARowThatIsCorruptOrShortFails) {
  RowBlockView view;
  // Rows: a run of 4 (good), a run of 3 (short), a literal cut short.
  const BlockBytes block = with(header_bytes(3, 4, true), {2, 0, 4, 0x41, 2, 0, 3, 0x42, 3, 0, 0, 5, 0x43, 0});
  // Reading succeeds although two rows are bad, since it checks only that each row lies within the
  // block. What is inside a row comes to light when it is decoded.
  ASSERT_EQ(row_block_read(block, ByteOrder::little, view), err::kOk);
  BlockBytes row;
  EXPECT_EQ(row_block_decode_row(view, 0, row), err::kOk);
  EXPECT_EQ(row, (BlockBytes{0x41, 0x41, 0x41, 0x41}));
  EXPECT_EQ(row_block_decode_row(view, 1, row), err::kRowSizeExceeded);
  // The third row announces 5 plain bytes but holds one, so decoding must stop at the end of the
  // row and not run into what follows.
  EXPECT_EQ(row_block_decode_row(view, 2, row), err::kRowSizeExceeded);
  // Index 3 is one past the last row. It gives an error code, not an access outside the view.
  EXPECT_EQ(row_block_decode_row(view, 3, row), err::kRowSizeExceeded);
}

TEST(RowBlock, WriterRefusesRowsOfAnotherLength) {
  RowBlockHeader header;
  header.row_length = 4;
  BlockBytes block;
  // A first row of the right length does not help: the second has 5 bytes where the header says 4,
  // and the whole block is refused.
  EXPECT_EQ(row_block_write(header, {BlockBytes(4, 0), BlockBytes(5, 0)}, ByteOrder::little, block),
            err::kRowSizeExceeded);
}

}  // namespace
}  // namespace brenvox::wire
