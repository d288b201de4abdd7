// Cursor movement over local blocks: each case is a script of moves and
// block arrivals with the result, row number, position and value expected
// after every step.
#include "engine/cursors/cursor_movement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/tests/cursor_test_support.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

using cursor_mode::kForwardOnly;
using cursor_mode::kScrolling;
using cursor_position::kAfterLast;
using cursor_position::kBeforeFirst;
using cursor_position::kOnRow;

enum Op { kNext, kPrevious, kFirst, kLast, kAbsolute, kReceive };

// Lies outside the numbers the scripts produce: block values count up from 1, so -999 cannot be
// mistaken for a real row.
constexpr std::int32_t kNoValue = -999;

// One move or block arrival and the cursor's whole visible state after it. Row number, position
// and value are checked after arrivals too, so a script also proves that a new block leaves the
// current row as it was.
struct Step {
  Op op;
  std::int32_t arg;  // kAbsolute: the row; kReceive: rows of a block (negative: the last block)
  int result;        // kReceive: unused
  std::int32_t row_number;
  std::uint8_t position;
  // Also kNoValue after kMoveNeedRows, although position still says kOnRow there: the cursor has
  // left the row it could read but has no next one yet.
  std::int32_t value;  // the current row's value, or kNoValue
};

struct Case {
  const char* name;
  std::uint8_t mode;
  std::vector<Step> steps;
};

// Blocks arrive numbered on from the rows already received.
const Case kCases[] = {
    {"empty complete cursor ends at once", kForwardOnly,
     {{kReceive, -0, 0, 0, kBeforeFirst, kNoValue}, {kNext, 0, kMoveAfterLast, 1, kAfterLast, kNoValue}}},
    {"forward-only crosses blocks and asks for more", kForwardOnly,
     {{kReceive, 2, 0, 0, kBeforeFirst, kNoValue},
      {kNext, 0, kMoveOnRow, 1, kOnRow, 1},
      {kNext, 0, kMoveOnRow, 2, kOnRow, 2},
      {kNext, 0, kMoveNeedRows, 2, kOnRow, kNoValue},
      {kReceive, -2, 0, 2, kOnRow, kNoValue},
      {kNext, 0, kMoveOnRow, 3, kOnRow, 3},
      {kNext, 0, kMoveOnRow, 4, kOnRow, 4},
      {kNext, 0, kMoveAfterLast, 5, kAfterLast, kNoValue},
      {kNext, 0, kMoveAfterLast, 5, kAfterLast, kNoValue}}},
    {"forward-only absolute 0 stays, first keeps its row", kForwardOnly,
     {{kReceive, -3, 0, 0, kBeforeFirst, kNoValue},
      {kNext, 0, kMoveOnRow, 1, kOnRow, 1},
      {kNext, 0, kMoveOnRow, 2, kOnRow, 2},
      {kAbsolute, 0, kMoveOnRow, 2, kOnRow, 2},
      {kFirst, 0, kMoveOnRow, 2, kOnRow, 2},
      {kAbsolute, 3, kMoveOnRow, 3, kOnRow, 3}}},
    {"scrolling moves both ways across blocks", kScrolling,
     {{kReceive, 2, 0, 0, kBeforeFirst, kNoValue},
      {kReceive, -3, 0, 0, kBeforeFirst, kNoValue},
      {kLast, 0, kMoveOnRow, 5, kOnRow, 5},
      {kPrevious, 0, kMoveOnRow, 4, kOnRow, 4},
      {kPrevious, 0, kMoveOnRow, 3, kOnRow, 3},
      {kPrevious, 0, kMoveOnRow, 2, kOnRow, 2},
      {kFirst, 0, kMoveOnRow, 1, kOnRow, 1},
      {kPrevious, 0, kMoveBeforeFirst, 0, kBeforeFirst, kNoValue},
      {kNext, 0, kMoveOnRow, 1, kOnRow, 1},
      {kAbsolute, 4, kMoveOnRow, 4, kOnRow, 4},
      {kAbsolute, 2, kMoveOnRow, 2, kOnRow, 2},
      {kAbsolute, 9, kMoveAfterLast, 6, kAfterLast, kNoValue},
      {kPrevious, 0, kMoveOnRow, 5, kOnRow, 5},
      {kAbsolute, 0, kMoveBeforeFirst, 0, kBeforeFirst, kNoValue},
      {kPrevious, 0, kMoveBeforeFirst, 0, kBeforeFirst, kNoValue}}},
    {"scrolling last and absolute wait for the rest", kScrolling,
     {{kReceive, 2, 0, 0, kBeforeFirst, kNoValue},
      {kLast, 0, kMoveNeedRows, 0, kBeforeFirst, kNoValue},
      {kAbsolute, 3, kMoveNeedRows, 0, kBeforeFirst, kNoValue},
      {kNext, 0, kMoveOnRow, 1, kOnRow, 1},
      {kNext, 0, kMoveOnRow, 2, kOnRow, 2},
      {kNext, 0, kMoveNeedRows, 2, kOnRow, kNoValue},
      {kPrevious, 0, kMoveOnRow, 1, kOnRow, 1},
      {kReceive, -1, 0, 1, kOnRow, 1},
      {kAbsolute, 3, kMoveOnRow, 3, kOnRow, 3},
      {kAbsolute, 3, kMoveOnRow, 3, kOnRow, 3}}},
    {"empty scrolling cursor", kScrolling,
     {{kReceive, -0, 0, 0, kBeforeFirst, kNoValue},
      {kFirst, 0, kMoveAfterLast, 1, kAfterLast, kNoValue},
      {kLast, 0, kMoveAfterLast, 1, kAfterLast, kNoValue},
      {kPrevious, 0, kMoveBeforeFirst, 0, kBeforeFirst, kNoValue}}},
};

class Movement : public ::testing::TestWithParam<Case> {};

// Reads column 0 for the comparison in the scripts. Position alone does not decide: after two rows
// of an unfinished forward-only cursor, a third cursor_next gives kMoveNeedRows with row number 2
// and position kOnRow, and has_current_row is what tells that nothing can be read. A null value
// record also gives kNoValue, so a failed read shows up as a mismatch wherever a number is
// expected.
std::int32_t current_value(CursorState* c) {
  if (c->position != kOnRow || !c->has_current_row) return kNoValue;
  ValueRecord* v = cursor_column_value(c, 0);
  if (!v) return kNoValue;
  std::int32_t n = 0;
  std::memcpy(&n, v->data(), 4);
  // The record belongs to this function once returned, so the four bytes are copied out before it
  // is released.
  value_release(v);
  return n;
}

// Runs one script against a fresh cursor, turning each step into a call and then comparing the
// same four things, whichever operation it was.
TEST_P(Movement, FollowsItsScript) {
  const Case& k = GetParam();
  CursorState* c = testing::integer_cursor(k.mode);
  // Carries the numbering over from block to block, which makes a row's value equal to its row
  // number. A receive of 2 followed by one of -3 gives values 1, 2 and then 3, 4, 5, so kLast must
  // land on row 5 with value 5.
  std::int32_t next_value = 1;
  for (std::size_t i = 0; i < k.steps.size(); ++i) {
    const Step& s = k.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    int result = 0;
    switch (s.op) {
      case kNext: result = cursor_next(c); break;
      case kPrevious: result = cursor_previous(c); break;
      case kFirst: result = cursor_first(c); break;
      case kLast: result = cursor_last(c); break;
      case kAbsolute: result = cursor_absolute(c, s.arg); break;
      case kReceive: {
        // Zero counts as last, so the -0 in the scripts is an empty final block. An empty block
        // with more to follow cannot be written in a script.
        const bool last = s.arg <= 0;
        const auto rows = static_cast<std::uint16_t>(last ? -s.arg : s.arg);
        ASSERT_EQ(cursor_receive_block(c, testing::integer_block(next_value, rows, last), wire::host_order()), 0);
        next_value += rows;
        // An arrival has no move result; copying the expected one lets the shared comparison below
        // pass.
        result = s.result;
        break;
      }
    }
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(c->row_number, s.row_number);
    EXPECT_EQ(c->position, s.position);
    // Read after arrivals as well: in the script that steps back to row 1 before the rest comes,
    // the late block must leave value 1 current.
    EXPECT_EQ(current_value(c), s.value);
  }
  cursor_drop_reference(c, true);
}

// The test framework accepts only letters, digits and underscores in parameter names, so the
// readable case names are converted: "empty scrolling cursor" becomes "empty_scrolling_cursor".
// Names must still differ after the conversion, so two cases may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, Movement, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The block holds 8 rows and is not marked last, yet with a limit of 5 the cursor keeps rows 1 to
// 5 and counts as complete. That is why cursor_last answers at once instead of with kMoveNeedRows.
TEST(CursorBlocks, RowLimitCutsTheBlockAndCompletes) {
  CursorState* c = testing::integer_cursor(kScrolling);
  c->row_limit = 5;
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(1, 8, false), wire::host_order()), 0);
  EXPECT_TRUE(c->complete);
  EXPECT_EQ(c->rows_received, 5);
  EXPECT_EQ(cursor_last(c), kMoveOnRow);
  EXPECT_EQ(current_value(c), 5);
  cursor_drop_reference(c, true);
}

// The third cursor_next enters the second block. From then on first_block is that block with
// nothing before it, while rows_received stays 4, because the count covers the two rows that were
// let go.
TEST(CursorBlocks, ForwardOnlyFreesPassedBlocksAndKeepsCounting) {
  CursorState* c = testing::integer_cursor(kForwardOnly);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(1, 2, false), wire::host_order()), 0);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(3, 2, true), wire::host_order()), 0);
  cursor_next(c);
  cursor_next(c);
  EXPECT_EQ(cursor_next(c), kMoveOnRow);
  EXPECT_EQ(c->first_block, c->current_block);
  EXPECT_EQ(c->first_block->previous, nullptr);
  EXPECT_EQ(c->rows_received, 4);
  cursor_drop_reference(c, true);
}

// Going to the last row and then one back checks that compressed rows can be found in both
// directions: the block holds 7, 8 and 9.
TEST(CursorBlocks, CompressedRowsDecodeAndOddLengthsArePadded) {
  CursorState* c = testing::integer_cursor(kScrolling);
  ASSERT_EQ(cursor_receive_block(c, testing::integer_block(7, 3, true, true), wire::host_order()), 0);
  ASSERT_EQ(cursor_last(c), kMoveOnRow);
  EXPECT_EQ(current_value(c), 9);
  ASSERT_EQ(cursor_previous(c), kMoveOnRow);
  EXPECT_EQ(current_value(c), 8);
  cursor_drop_reference(c, true);
}

// Blocks a server may send that must not reach the rows.
TEST(CursorBlocks, MalformedBlocksAreRefusedAndLeaveTheCursorAlone) {
  const std::uint32_t length = testing::integer_row_length();
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back(std::vector<std::uint8_t>(10, 0));  // shorter than a header
  std::vector<std::uint8_t> short_rows = testing::integer_block(1, 3, true);
  short_rows.resize(short_rows.size() - 1);  // the last row cut
  bad.push_back(short_rows);
  // The header claims rows two bytes longer and the block grows by the same two bytes, so its size
  // agrees with its own header. What is left to refuse is the disagreement with the cursor's row
  // length.
  std::vector<std::uint8_t> other_length = testing::integer_block(1, 1, true);
  wire::store_u32(other_length.data() + wire::kRowBlockLengthAt, length + 2, wire::host_order());
  other_length.resize(other_length.size() + 2);
  bad.push_back(other_length);
  // In a compressed block each row follows a two-byte length, the first one right after the
  // header. Here it claims 400 bytes, more than the single short row behind it.
  std::vector<std::uint8_t> long_prefix = testing::integer_block(1, 1, true, true);
  wire::store_u16(long_prefix.data() + wire::kRowBlockHeaderBytes, 400, wire::host_order());
  bad.push_back(long_prefix);
  // A new cursor for each block, so that one refusal cannot hide what the next block does.
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    CursorState* c = testing::integer_cursor(kScrolling);
    EXPECT_EQ(cursor_receive_block(c, bad[i], wire::host_order()), err::kPageMismatch);
    // Three of the four blocks are marked last, so this also shows that the mark is not acted on
    // before the block has been accepted.
    EXPECT_FALSE(c->complete);
    EXPECT_EQ(c->first_block, nullptr);
    EXPECT_EQ(c->rows_received, -1);
    cursor_drop_reference(c, true);
  }
}

TEST(CursorBlocks, CorruptCompressedRowIsRefusedWhenRead) {
  CursorState* c = testing::integer_cursor(kScrolling);
  std::vector<std::uint8_t> block = testing::integer_block(1, 1, true, true);
  // One run item that claims more bytes than the row holds.
  const std::uint8_t run[] = {0xFF, 0x01};
  // The length and the block size are both set to fit the two bytes of the run, so reception has
  // nothing to object to. The bad content comes to light when cursor_current_row decodes the row,
  // not when cursor_next steps onto it.
  wire::store_u16(block.data() + wire::kRowBlockHeaderBytes, sizeof run, wire::host_order());
  block.resize(wire::kRowBlockHeaderBytes + 2 + sizeof run);
  std::memcpy(block.data() + wire::kRowBlockHeaderBytes + 2, run, sizeof run);
  ASSERT_EQ(cursor_receive_block(c, block, wire::host_order()), 0);
  ASSERT_EQ(cursor_next(c), kMoveOnRow);
  ErrorCode error = 0;
  EXPECT_EQ(cursor_current_row(c, &error), nullptr);
  EXPECT_EQ(error, err::kRowSizeExceeded);
  cursor_drop_reference(c, true);
}

// A row ending at data_offset + 3 would cut the four-byte INTEGER by one byte. The last call uses
// the same cursor, so a refused layout must not keep a correct one from being set afterwards.
TEST(CursorLayout, ColumnsOutsideTheRowAreRefused) {
  CursorState* c = cursor_new();
  std::vector<ColumnDescriptor> columns = testing::integer_column();
  EXPECT_EQ(cursor_set_layout(c, columns, columns[0].data_offset + 3, 0), err::kPageMismatch);
  EXPECT_EQ(cursor_set_layout(c, columns, testing::integer_row_length(), 2), err::kPageMismatch);
  EXPECT_EQ(cursor_set_layout(c, columns, testing::integer_row_length(), 0), 0);
  cursor_state_free(c);
}

// A handle outlives its cursor, so a freed one must not lead to whatever is created next. The old
// handle is looked up twice, before and after a new cursor exists, as reuse would show in the
// second lookup.
TEST(CursorHandles, StaleHandlesFindNothing) {
  CursorState* c = cursor_new();
  const std::uint32_t handle = c->handle;
  EXPECT_EQ(cursor_from_handle(handle), c);
  cursor_state_free(c);
  EXPECT_EQ(cursor_from_handle(handle), nullptr);
  CursorState* again = cursor_new();
  EXPECT_NE(again->handle, handle);
  EXPECT_EQ(cursor_from_handle(handle), nullptr);
  cursor_state_free(again);
  EXPECT_EQ(cursor_from_handle(0), nullptr);
}

}  // namespace
}  // namespace brenvox
