// Column values of the current row.
#include "engine/cursors/cursor_columns.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/remote_long_values.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/opcodes.h"

namespace brenvox {
namespace {

// A long value taken from a row: a local one gains a use; a remote one
// names the open database whose rows brought it.
void take_long_value(std::uint8_t* descriptor, const CursorState& c) {
  // The descriptor is the copy inside the new value, not the row's own bytes, so marking it with
  // the database leaves the row buffer as it was.
  if (!(wire::long_field16(descriptor, wire::kLongFlagsAt) & wire::kLongFlagRemote)) {
    long_ref_acquire(descriptor);
    return;
  }
  long_value_from_row(descriptor, c.connection, c.database_id);
}

}  // namespace

// A nonzero byte at the null offset means the column is null. The bytes are copied as they stand,
// so for a long value only the descriptor is copied and no use is counted; cursor_column_value
// adds that step.
ValueRecord* row_column_value(const ColumnDescriptor& d, const std::uint8_t* row) {
  if (row[d.null_offset]) return value_new_null(d.type);
  ValueRecord* v = value_new_slow(d.type);
  if (v) std::memcpy(v->data(), row + d.data_offset, type_length(d.type));
  return v;
}

// The index counts from 0 and may reach hidden columns, since it is checked against the full
// column list. A null result means that an error was raised or that no value could be made; a null
// column gives a value record marked null instead.
ValueRecord* cursor_column_value(CursorState* c, std::uint32_t index) {
  // The position is checked first because there is no current row before the first fetch or after
  // the last one, and each case has its own error.
  if (c->position == cursor_position::kBeforeFirst) {
    value_raise(err::kNoFetchYet);
    return nullptr;
  }
  if (c->position == cursor_position::kAfterLast) {
    value_raise(err::kFetchBeyondLast);
    return nullptr;
  }
  if (index >= c->columns.size()) {
    value_raise(err::kColumnOutOfRange);
    return nullptr;
  }
  ErrorCode error = 0;
  const std::uint8_t* row = cursor_current_row(c, &error);
  if (!row) {
    value_raise(error);
    return nullptr;
  }
  const ColumnDescriptor& d = c->columns[index];
  ValueRecord* v = row_column_value(d, row);
  // A null value has no descriptor to take over, so it must leave before the long value step.
  if (!v || v->is_null()) return v;
  const unsigned storage = type_storage(d.type);
  if (storage == SC_LONGBIN || storage == SC_LONGCHAR) take_long_value(v->data(), *c);
  return v;
}

ValueRecord* cursor_column_by_ordinal(SymbolRecord* symbol, std::int32_t ordinal) {
  CursorState* c = cursor_from_handle(symbol->cursor);
  if (!c) {
    value_raise(err::kCursorInactive, symbol->name);
    return nullptr;
  }
  // The ordinal counts from 1 and covers visible columns only. The test has to come before the
  // subtraction, as an ordinal of 0 would turn into index 4294967295.
  if (ordinal < 1 || ordinal > c->visible_columns()) {
    value_raise(err::kColumnOutOfRange);
    return nullptr;
  }
  return cursor_column_value(c, static_cast<std::uint32_t>(ordinal - 1));
}

std::uint32_t cursor_column_ordinal(const SymbolRecord* symbol, const char* name) {
  const CursorState* c = cursor_from_handle(symbol->cursor);
  if (!c) return 0;
  const std::uint32_t visible = c->visible_columns();
  // The hashes are kept with the cursor state and built on the first lookup, then again if the
  // number of visible columns differs. A change of names with the same count would not be noticed
  // here.
  if (!c->name_hashes || c->name_hashes->size() != visible) c->name_hashes = column_name_hashes(c->columns, visible);
  const std::vector<std::uint32_t>& hashes = *c->name_hashes;
  const std::uint32_t wanted = name_hash(name);
  // The hash only rules columns out quickly; the names are still compared because different names
  // can share a hash. With duplicate names the first column wins. The answer counts from 1,
  // leaving 0 for an unknown name or an inactive cursor.
  for (std::uint32_t i = 0; i < visible; ++i)
    if (hashes[i] == wanted && compare_nocase(c->columns[i].name, name) == 0) return i + 1;
  return 0;
}

std::shared_ptr<const std::vector<std::uint32_t>> column_name_hashes(const std::vector<ColumnDescriptor>& columns,
                                                                     std::size_t visible) {
  // The smaller of the two counts is used so that the loop does not read past the column list.
  auto hashes = std::make_shared<std::vector<std::uint32_t>>(std::min(visible, columns.size()));
  for (std::size_t i = 0; i < hashes->size(); ++i) (*hashes)[i] = name_hash(columns[i].name);
  return hashes;
}

}  // namespace brenvox
