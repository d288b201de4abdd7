// The cursor built-ins.
#include "engine/builtins/cursor_functions.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/cursors/cursor_editing.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/session/symbols.h"
#include "engine/values/display_width.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {
namespace {

// The symbol looked up when a call names no cursor, and also the text in the inactive-cursor
// errors, even when the cursor was passed as an argument.
constexpr const char* kCurrentCursor = "$cursor";

// A missing symbol and a handle that leads to no cursor end in the same error.
CursorState* current_cursor() {
  SymbolRecord* symbol = symbol_find(true, kCurrentCursor);
  CursorState* c = symbol ? cursor_from_handle(symbol->cursor) : nullptr;
  if (!c) value_raise(err::kCursorInactive, kCurrentCursor);
  return c;
}

CursorState* cursor_of_value(const ValueRecord* v) {
  // A NULL value skips the copy and looks up handle 0. The bytes are copied because the data need
  // not be aligned for a 32-bit read.
  std::uint32_t handle = 0;
  if (!v->is_null()) std::memcpy(&handle, v->data(), sizeof handle);
  CursorState* c = cursor_from_handle(handle);
  if (!c) value_raise(err::kCursorInactive, kCurrentCursor);
  return c;
}

// The cursor of a function that takes nothing else: null after raising.
CursorState* only_cursor_arg(const ArgList& args) {
  if (!args.expect(0, 1)) return nullptr;
  ValueListNode* node = args.first();
  // No argument means the current cursor, but an argument without a value is an error here, unlike
  // in leading_cursor.
  if (!node) return current_cursor();
  if (!node->value) {
    value_raise(err::kArgumentWithoutValue);
    return nullptr;
  }
  if (node->value->storage() != SC_CURSOR) {
    value_raise(err::kBadArgumentType);
    return nullptr;
  }
  return cursor_of_value(node->value);
}

// An optional cursor and the entries after it.
struct CursorArgs {
  CursorState* cursor = nullptr;
  // Borrowed from the argument list; null when nothing follows the cursor.
  ValueListNode* rest = nullptr;
};

// The first entry decides. A cursor is used and stepped over, an omitted entry is stepped over in
// favour of the current cursor, and any other value stays in rest. So $colname(2) asks for column
// 2 of the current cursor and $colname(c, 2) for column 2 of c.
bool leading_cursor(const ArgList& args, CursorArgs* out) {
  ValueListNode* node = args.first();
  if (node && !node->value) {
    node = node->next;  // an omitted cursor
  } else if (node && node->value->storage() == SC_CURSOR) {
    out->cursor = cursor_of_value(node->value);
    out->rest = node->next;
    return out->cursor != nullptr;
  }
  out->cursor = current_cursor();
  out->rest = node;
  return out->cursor != nullptr;
}

// The column an entry names: by name (OBJNAME) or by number from 1. The
// index from 0, or -1 after raising.
std::int32_t column_arg(const CursorState& c, ValueListNode* node) {
  if (!node) {
    value_raise(err::kIncorrectParameterCount);
    return -1;
  }
  if (!node->value) {
    value_raise(err::kArgumentWithoutValue);
    return -1;
  }
  // Only an OBJNAME is matched by name; a CHAR or VARCHAR goes on to builtin_int_arg, which
  // refuses it as a bad type.
  if (node->value->storage() == SC_OBJNAME) {
    std::string name;
    if (!builtin_name_arg(node, &name)) return -1;
    // When two visible columns share a name, the first one wins.
    for (std::uint16_t i = 0; i < c.visible_columns(); ++i)
      if (compare_nocase(c.columns[i].name, name.c_str()) == 0) return i;
    value_raise(err::kUnknownColumnAlias, name.c_str());
    return -1;
  }
  std::int32_t number = 0;
  if (!builtin_int_arg(node, &number)) return -1;
  // NULL has been read as 0 and so is out of range. With 3 visible columns, 1 to 3 pass and become
  // index 0 to 2.
  if (number < 1 || number > c.visible_columns()) {
    value_raise(err::kColumnOutOfRange);
    return -1;
  }
  return number - 1;
}

// The column of a column function, with nothing after it.
const ColumnDescriptor* column_of(const ArgList& args) {
  CursorArgs a;
  if (!leading_cursor(args, &a)) return nullptr;
  const std::int32_t index = column_arg(*a.cursor, a.rest);
  if (index < 0) return nullptr;
  // column_arg has already failed on a null rest, so the node can be followed here.
  if (a.rest->next) {
    value_raise(err::kIncorrectParameterCount);
    return nullptr;
  }
  // The descriptor belongs to the cursor, not to the arguments, so freeing the list does not touch
  // it.
  return &a.cursor->columns[static_cast<std::size_t>(index)];
}

ValueRecord* integer(std::int64_t v) { return value_new_signed(static_cast<std::int32_t>(v)); }

// A column function whose answer is a number drawn from the column's type.
template <typename Measure>
ValueRecord* column_type_number(ValueListNode* list, Measure measure) {
  ArgList args(list);
  const ColumnDescriptor* d = column_of(args);
  return d ? integer(measure(d->type)) : nullptr;
}

// Editing needs the whole result on the client and a current row.
bool editable(const CursorState& c) {
  if (!c.complete || c.mode != cursor_mode::kScrolling) {
    value_raise(err::kMotionNotSupported);
    return false;
  }
  return true;
}

// Any position that is neither on a row nor before the first counts as past the end.
bool on_row(const CursorState& c) {
  if (c.position == cursor_position::kOnRow) return true;
  value_raise(c.position == cursor_position::kBeforeFirst ? err::kNoFetchYet : err::kFetchBeyondLast);
  return false;
}

bool is_long(TypeWord type) {
  return type_storage(type) == SC_LONGBIN || type_storage(type) == SC_LONGCHAR;
}

// Writes a value already of the column's type into the row.
void write_column(const ColumnDescriptor& d, std::uint8_t* row, const ValueRecord* v) {
  const std::uint32_t length = type_length(d.type);
  // The old long reference is released before the null byte changes, because a null byte of 0 is
  // what tells that a reference is there.
  if (is_long(d.type) && row[d.null_offset] == 0) long_ref_release(row + d.data_offset);
  row[d.null_offset] = v->is_null() ? 1 : 0;
  // The old data bytes stay as they are; the null byte alone marks the column as NULL.
  if (v->is_null()) return;
  const unsigned storage = type_storage(d.type);
  const bool counted = storage == SC_VARCHAR || storage == SC_VARBINARY;
  // A counted value copies only its two count bytes and the text in use, capped at the column's
  // length: "abc" into a VARCHAR of 22 bytes copies 5. The second bound keeps the copy from
  // reading past the value.
  const std::uint32_t n = counted ? std::min<std::uint32_t>(2u + counted_length(v->data()), length) : length;
  std::memcpy(row + d.data_offset, v->data(), std::min<std::uint32_t>(n, v->length()));
  // What was copied is a reference, so the row takes its own hold on it.
  if (is_long(d.type)) long_ref_acquire(row + d.data_offset);
}

}  // namespace

int store_row_value(const CursorState& c, std::uint8_t* row, std::uint32_t column, ValueRecord* value) {
  // The bound is all columns, not just the visible ones as in store_row_values. The value is
  // released here too, since the caller has given it up.
  if (column >= c.columns.size()) {
    value_release(value);
    return 0;
  }
  const ColumnDescriptor& d = c.columns[column];
  // A shared value is copied first so that the conversion works on a private one.
  ValueRecord* converted = value_convert(d.type, value && value->shared() ? value_copy(value) : value);
  if (!converted) return 0;
  write_column(d, row, converted);
  value_release(converted);
  return 1;
}

int store_row_values(const CursorState& c, std::uint8_t* row, std::uint32_t first, ValueListNode* values) {
  std::uint32_t column = first;
  for (ValueListNode* n = values; n && column < c.visible_columns(); n = n->next, ++column) {
    if (!n->value) continue;
    ValueRecord* v = n->value;
    // value_convert takes the value over, so the node is emptied first; otherwise the list would
    // free it again after a failed conversion.
    n->value = nullptr;
    ValueRecord* converted = value_convert(c.columns[column].type, v->shared() ? value_copy(v) : v);
    if (!converted) return 0;
    n->value = converted;  // the list frees it
    write_column(c.columns[column], row, converted);
  }
  return 1;
}

ValueRecord* builtin_cols(ValueListNode* list) {
  ArgList args(list);
  const CursorState* c = only_cursor_arg(args);
  return c ? integer(c->visible_columns()) : nullptr;
}

ValueRecord* builtin_rows(ValueListNode* list) {
  ArgList args(list);
  const CursorState* c = only_cursor_arg(args);
  if (!c) return nullptr;
  // The count is final only when the whole result has arrived; until then the answer is NULL, not
  // a partial count.
  if (!c->complete || c->rows_received < 0) return value_new_null(type_word_of(SC_SIGNED, 4));
  return integer(c->rows_received);
}

ValueRecord* builtin_currentrow(ValueListNode* list) {
  ArgList args(list);
  const CursorState* c = only_cursor_arg(args);
  return c ? integer(c->row_number) : nullptr;
}

ValueRecord* builtin_colname(ValueListNode* list) {
  ArgList args(list);
  const ColumnDescriptor* d = column_of(args);
  // The bounded length covers a name that fills kNameMax characters.
  return d ? new_varchar(d->name, str_length_bounded(d->name, kNameMax)) : nullptr;
}

// This function and the next three differ only in the measure applied to the column's type word.
ValueRecord* builtin_coltype(ValueListNode* list) { return column_type_number(list, dal_type_of_word); }

ValueRecord* builtin_collen(ValueListNode* list) { return column_type_number(list, type_logical_length); }

ValueRecord* builtin_colwidth(ValueListNode* list) { return column_type_number(list, type_display_width); }

ValueRecord* builtin_colplaces(ValueListNode* list) { return column_type_number(list, type_scale); }

ValueRecord* builtin_deleterow(ValueListNode* list) {
  ArgList args(list);
  CursorState* c = only_cursor_arg(args);
  // Each check raises its own error, and the order keeps a null cursor from being followed.
  if (!c || !editable(*c) || !on_row(*c)) return nullptr;
  if (!cursor_delete_row(c)) value_raise(err::kOutOfMemory);
  return nullptr;
}

ValueRecord* builtin_updaterow(ValueListNode* list) {
  ArgList args(list);
  CursorArgs a;
  if (!leading_cursor(args, &a) || !editable(*a.cursor) || !on_row(*a.cursor)) return nullptr;
  // The column is checked before the block is expanded, so a bad column leaves the cursor as it
  // was.
  const std::int32_t column = column_arg(*a.cursor, a.rest);
  if (column < 0) return nullptr;
  if (!cursor_expand_block(a.cursor)) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  ErrorCode error = 0;
  // Expanded, the current row is a fixed row of the block, written in place.
  auto* row = const_cast<std::uint8_t*>(cursor_current_row(a.cursor, &error));
  if (!row) {
    value_raise(error);
    return nullptr;
  }
  // The entries fill the named column and those to its right: $updaterow(2, 'a', 'b') sets columns
  // 2 and 3.
  store_row_values(*a.cursor, row, static_cast<std::uint32_t>(column), a.rest->next);
  return nullptr;
}

ValueRecord* builtin_insertrow(ValueListNode* list) {
  ArgList args(list);
  CursorArgs a;
  // Unlike the other two edits, this one does not ask for a current row.
  if (!leading_cursor(args, &a) || !editable(*a.cursor)) return nullptr;
  std::uint8_t* row = cursor_insert_row(a.cursor);
  if (!row) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  // The row is already part of the result when its values are converted, so it remains there if a
  // conversion fails.
  store_row_values(*a.cursor, row, 0, a.rest);
  return nullptr;
}

}  // namespace brenvox
