// The session's output stream: what a program prints, queued as items and
// delivered to the caller value by value.
#pragma once

#include <cstdint>

#include "engine/wire/row_layout.h"
#include "engine/wire/type_word.h"

namespace brenvox {

struct SessionRecord;
struct ValueRecord;
struct ValueListNode;

// Item kinds.
constexpr std::uint16_t kItemRowBuffer = 1;
constexpr std::uint16_t kItemCursorPage = 2;
constexpr std::uint16_t kItemServerBuffer = 3;
constexpr std::uint16_t kItemValueList = 4;

// Flags of the current value.
constexpr std::uint32_t kFlagLast = 1;
constexpr std::uint32_t kFlagMark = 2;
constexpr std::uint32_t kFlagNull = 4;
constexpr std::uint32_t kFlagMore = 8;

struct OutputItem {
  OutputItem* next;
  std::uint32_t source;
  std::uint16_t kind;
  std::uint32_t prepared;
  std::uint32_t text;
  ValueRecord* converted;
  TypeWord type;
  std::uint32_t flags;
  std::uint32_t dal_type;
  std::uint32_t length;
  std::uint32_t piece;
  const std::uint8_t* data;
  // Value list.
  std::uint32_t mark;
  bool has_current;
  ValueRecord* value;
  ValueListNode* list;
  // Server output buffer: the reply (owned), its numbers' order, and where
  // the next entry starts.
  std::uint8_t* server_reply;
  std::uint32_t server_length;
  std::uint8_t server_big_endian;
  std::uint32_t entry_offset;
  std::uint16_t entry_index;
  std::uint16_t entry_count;
  std::uint8_t entry_flags;
  // Row buffer and cursor page: how many columns the row delivers and the
  // one delivered next. A row buffer owns its columns and its row's bytes
  // (malloc'ed); a cursor page reads its cursor's current row and holds
  // one reference on the cursor, by handle.
  std::uint16_t column_count;
  std::uint16_t column;
  ColumnDescriptor* columns;
  std::uint8_t* row;
  std::uint32_t cursor;
};

// Queues a value list (the list is taken over; an empty one is freed). 1, or
// 0 after a raised error.
int output_value_list(ValueListNode* list, std::uint32_t mark);
void output_queue_append(OutputItem* item);
// Queues one row: copies of count columns and of the row's bytes (the row
// holds row_length bytes). 1, or 0 after raising -10112.
int output_row(const ColumnDescriptor* columns, std::uint16_t count, const std::uint8_t* row,
               std::uint32_t row_length);
// Queues the rows of a cursor from its current row on; the item holds one
// reference on the cursor. 1, or 0 after raising -10112.
int output_cursor_page(std::uint32_t cursor_handle, std::uint16_t column_count);
// Queues a server output text reply (malloc'ed, taken over; its entries
// were checked against its length); false when memory runs out.
bool output_server_buffer(std::uint8_t* reply, std::uint32_t length, bool big_endian);
// Whether the current session has an item ready.
bool output_has_item();
// 0 when an item is ready (running the program for the wait), else kNoItem.
std::int16_t output_wait_item(SessionRecord* s, std::int32_t wait);
// The head item with its current value prepared, null when formatting failed.
OutputItem* output_format_item(SessionRecord* s);
// Moves past the current value: 0 or kNoItem.
std::int16_t output_next_item(SessionRecord* s, bool skip_whole);
void output_drop_first(SessionRecord* s);
void output_drop_all(SessionRecord* s);

// Copies the prepared value into the caller's buffer by the session's
// delivery options; returns the length delivered.
std::uint32_t output_deliver(SessionRecord* s, OutputItem* item, std::int32_t size, std::uint8_t* buffer);

}  // namespace brenvox
