// Local cursor editing on blocks built by the test helpers: inserting into
// an empty cursor, deleting across block borders, and editing a compressed
// block, which is expanded into fixed rows first.
#include "engine/cursors/cursor_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/tests/cursor_test_support.h"

namespace brenvox {
namespace {

using cursor_mode::kScrolling;

// The values of every row, read from the first row on; the cursor is left
// after its last row.
std::vector<std::int32_t> values(CursorState* c) {
  std::vector<std::int32_t> out;
  for (MoveResult r = cursor_first(c); r == kMoveOnRow; r = cursor_next(c)) {
    ErrorCode error = 0;
    const std::uint8_t* row = cursor_current_row(c, &error);
    std::int32_t v = 0;
    if (row) std::memcpy(&v, row + c->columns[0].data_offset, 4);
    out.push_back(row[c->columns[0].null_offset] ? -1 : v);
  }
  return out;
}

TEST(CursorEditing, InsertIntoAnEmptyCursorGivesOneNullRow) {
  CursorState* c = testing::integer_cursor(kScrolling);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(1, 0, true), wire::host_order()), 0);
  std::uint8_t* row = cursor_insert_row(c);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(c->row_number, 1);
  EXPECT_EQ(c->rows_received, 1);
  EXPECT_EQ(c->position, cursor_position::kOnRow);
  EXPECT_EQ(values(c), (std::vector<std::int32_t>{-1}));
  cursor_drop_reference(c, true);
}

TEST(CursorEditing, DeletesAcrossBlocksAndPastTheLastRow) {
  CursorState* c = testing::integer_cursor(kScrolling);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(1, 1, false), wire::host_order()), 0);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(2, 2, true), wire::host_order()), 0);
  // The only row of the first block: the block goes, the next one's first
  // row becomes current under the same row number.
  ASSERT_EQ(cursor_first(c), kMoveOnRow);
  ASSERT_EQ(cursor_delete_row(c), 1);
  EXPECT_EQ(c->row_number, 1);
  EXPECT_EQ(c->first_block, c->current_block);
  EXPECT_EQ(c->first_block->previous, nullptr);
  EXPECT_EQ(c->rows_received, 2);
  // The last row: the cursor stands after the rows.
  ASSERT_EQ(cursor_last(c), kMoveOnRow);
  ASSERT_EQ(cursor_delete_row(c), 1);
  EXPECT_EQ(c->position, cursor_position::kAfterLast);
  EXPECT_EQ(c->rows_received, 1);
  EXPECT_EQ(values(c), (std::vector<std::int32_t>{2}));
  cursor_drop_reference(c, true);
}

TEST(CursorEditing, CompressedBlocksAreExpandedBeforeEditing) {
  CursorState* c = testing::integer_cursor(kScrolling);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(1, 3, true, true), wire::host_order()), 0);
  ASSERT_EQ(cursor_absolute(c, 2), kMoveOnRow);
  ASSERT_EQ(cursor_delete_row(c), 1);
  EXPECT_FALSE(c->current_block->compressed());
  ASSERT_NE(cursor_insert_row(c), nullptr);  // at row 2, before the 3
  ASSERT_EQ(cursor_absolute(c, 4), kMoveAfterLast);
  ASSERT_NE(cursor_insert_row(c), nullptr);  // after the last row
  EXPECT_EQ(c->rows_received, 4);
  EXPECT_EQ(values(c), (std::vector<std::int32_t>{1, -1, 3, -1}));
  cursor_drop_reference(c, true);
}

}  // namespace
}  // namespace brenvox
