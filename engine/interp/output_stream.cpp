/*
 * Keeps the session's output queue and carries its values to the caller's buffer. Value lists,
 * copied rows, cursor pages and server replies are appended as items, and the caller works on the
 * first one. output_wait_item runs the program until something is readable, output_format_item
 * prepares the current value, output_deliver copies it out and output_next_item moves on. These
 * steps depend on each other: delivery reads the prepared type, length and flags, and moving on
 * through a long value uses the piece size that delivery left. A queued item owns its memory or
 * its cursor reference until it is dropped.
 */
#include "engine/interp/output_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/cursors/api_cursors.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/interp/interp.h"
#include "engine/interp/packed_decimal.h"
#include "engine/interp/raise.h"
#include "engine/net/reply_dispatch.h"
#include "engine/session/session.h"
#include "engine/values/litcalc.h"
#include "engine/values/long_descriptor.h"
#include "engine/values/long_values.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

constexpr std::uint32_t kBudgetShortMs = 100;
// One hour, which stands in for a wait without limit.
constexpr std::uint32_t kBudgetUnlimitedMs = 3600000;

// Takes the next value off a value list item; false when none is left.
bool take_next_value(OutputItem* item) {
  if (!item->list) return false;
  item->value = value_list_pop(&item->list);
  // Kept apart from value, because the current value may itself be a null pointer.
  item->has_current = true;
  return true;
}

std::span<const std::uint8_t> server_entries(const OutputItem* item) {
  // Entry offsets count from the start of the reply's body, not of the reply.
  return {item->server_reply + wire::kReplyBodyOffset, item->server_length - wire::kReplyBodyOffset};
}

// Makes the next entry of a server output buffer the current value; an
// entry that names no type fails its formatting later, so it stays NULL.
bool take_next_entry(OutputItem* item) {
  if (item->entry_index >= item->entry_count) return false;
  wire::OutputEntry e;
  std::size_t next = 0;
  const auto order = item->server_big_endian ? wire::ByteOrder::big : wire::ByteOrder::little;
  // An entry that cannot be read ends the buffer early: the item is then dropped with the entries
  // behind it.
  if (!wire::read_output_entry(server_entries(item), wire::kOutputText, item->entry_offset, order, &e, &next))
    return false;
  ErrorCode error = 0;
  item->value = output_entry_value(e, &error);
  item->entry_flags = e.flags;
  item->entry_offset = static_cast<std::uint32_t>(next);
  ++item->entry_index;
  item->has_current = true;
  return true;
}

// kNotReady keeps the item at the head of the queue for a later try, while kDrop makes
// output_has_item discard it and look at the next one.
enum class Readiness { kReady, kNotReady, kDrop };

// A cursor page is ready on a row; it waits while its cursor needs rows
// and goes once the cursor has passed its last row.
Readiness cursor_page_readiness(OutputItem* item) {
  CursorState* c = cursor_from_handle(item->cursor);
  if (!c || c->position == cursor_position::kAfterLast) return Readiness::kDrop;
  // A row already under the cursor has to be used before cursor_next is called, or that row would
  // be lost.
  if (c->position == cursor_position::kOnRow && c->has_current_row) return Readiness::kReady;
  switch (cursor_next(c)) {
    case kMoveOnRow: return Readiness::kReady;
    case kMoveNeedRows: return Readiness::kNotReady;
    default: return Readiness::kDrop;
  }
}

// Asking may pull in the next value, but asking again does not: has_current stays set until
// output_next_item clears it.
Readiness item_readiness(OutputItem* item) {
  switch (item->kind) {
    case kItemRowBuffer: return Readiness::kReady;
    case kItemCursorPage: return cursor_page_readiness(item);
    case kItemServerBuffer:
      return item->has_current || take_next_entry(item) ? Readiness::kReady : Readiness::kDrop;
    case kItemValueList:
      return item->has_current || take_next_value(item) ? Readiness::kReady : Readiness::kDrop;
    default: return Readiness::kDrop;
  }
}

// The current column's value of a row item; null with the API error set.
ValueRecord* row_item_value(SessionRecord* s, OutputItem* item) {
  const ColumnDescriptor* column = nullptr;
  const std::uint8_t* row = item->row;
  if (item->kind == kItemCursorPage) {
    CursorState* c = cursor_from_handle(item->cursor);
    // Set beforehand, so that a handle without a cursor is reported as an inactive one.
    ErrorCode error = err::kCursorInactive;
    row = c ? cursor_current_row(c, &error) : nullptr;
    if (!row || item->column >= c->columns.size()) {
      s->api.origin = kOriginClient;
      s->api.code = error ? error : err::kCursorInactive;
      return nullptr;
    }
    column = &c->columns[item->column];
  } else {
    column = &item->columns[item->column];
  }
  ValueRecord* v = row_column_value(*column, row);
  if (!v) {
    s->api.origin = kOriginClient;
    s->api.code = err::kOutOfMemory;
  }
  return v;
}

OutputItem* new_item(std::uint16_t kind) {
  // Zeroed memory matters: free_item can then run on a half-built item, as output_row does when an
  // allocation fails.
  auto* item = static_cast<OutputItem*>(std::calloc(1, sizeof(OutputItem)));
  if (item) item->kind = kind;
  else raise_error(err::kOutOfMemory);
  return item;
}

void free_item(OutputItem* item) {
  value_release(item->converted);
  if (item->kind == kItemRowBuffer || item->kind == kItemCursorPage) value_release(item->value);
  if (item->kind == kItemRowBuffer) {
    std::free(item->columns);
    std::free(item->row);
  }
  // Gives back the reference that output_cursor_page took.
  if (item->kind == kItemCursorPage) cursor_drop_reference(cursor_from_handle(item->cursor), true);
  if (item->kind == kItemServerBuffer) {
    value_release(item->value);
    std::free(item->server_reply);
  }
  if (item->kind == kItemValueList) {
    // A shared value is left to its other holders; just an unshared one is freed with the item.
    if (item->value && !item->value->shared()) value_free(item->value);
    value_list_free(item->list);
  }
  std::free(item);
}

// Counts bytes, not characters, up to a pair of zero bytes: two characters give 4.
std::uint32_t wide_length(const std::uint8_t* d) {
  std::uint32_t n = 0;
  while (d[n] || d[n + 1]) n += 2;
  return n;
}

}  // namespace

namespace {

// A printed cursor value: the state's handle, then the API cursor id.
constexpr std::uint32_t kPrintedCursorBytes = 8;

// A printed cursor value becomes an API cursor named "?" that the caller
// may fetch from; it expires unless fetched from in time. The value that
// goes out holds the state's handle (so it keeps its reference while
// queued) followed by the API cursor id, which is what is delivered. Null
// after raising the error.
ValueRecord* printed_cursor_value(const ValueRecord* v) {
  std::uint32_t handle = 0;
  std::memcpy(&handle, v->data(), sizeof handle);
  CursorState* state = cursor_from_handle(handle);
  if (!state) {
    raise_error_text(err::kCursorInactive, "On_Stack");
    return nullptr;
  }
  XclCursor* api = xcl_cursor_new(state, kPrintedCursorName);
  if (!api) return nullptr;
  api->expiry = xcl_clock_now() + kPrintedCursorLifeMs;
  if (api->expiry == 0) api->expiry = 1;  // 0 would mean "never"
  ValueRecord* out = value_new(type_word_of(SC_CURSOR, kPrintedCursorBytes));
  if (!out) {
    xcl_cursor_free(api);
    return nullptr;
  }
  const XclCursorId id = api->id();
  // Counted after the last step that can fail, so the error paths above have no reference to undo.
  ++state->reference_count;
  std::memcpy(out->data(), &handle, sizeof handle);
  std::memcpy(out->data() + sizeof handle, &id, sizeof id);
  out->null = 0;
  return out;
}

}  // namespace

// Takes over the list in every case. An empty list succeeds without queueing anything, and an
// error in one value drops the whole list, so no part of it is printed.
int output_value_list(ValueListNode* list, std::uint32_t mark) {
  if (!list) return 1;
  for (ValueListNode* n = list; n; n = n->next) {
    ValueRecord* v = n->value;
    if (!v) continue;
    // A shared value may still change before the caller fetches it, so the queue gets a copy of
    // what it holds now.
    if (v->shared()) {
      ValueRecord* copy = value_copy(v);
      if (!copy) {
        value_list_free(list);
        raise_error(err::kOutOfMemory);
        return 0;
      }
      n->value = copy;
      v = copy;
    }
    if (v->storage() == SC_CURSOR) {
      // A value without a cursor state is refused first; an active one goes
      // out as an API cursor id when the session allows it.
      ValueRecord* printed = nullptr;
      if (v->is_null()) raise_error_text(err::kCursorInactive, "On_Stack");
      else if (!cp_cursor_output(current_session())) raise_error(err::kCursorNotOutput);
      else printed = printed_cursor_value(v);
      if (!printed) {
        value_list_free(list);
        return 0;
      }
      // The printed value already has its own reference to the cursor state, so the original can
      // go.
      value_release(v);
      n->value = printed;
    }
  }
  auto* item = static_cast<OutputItem*>(std::calloc(1, sizeof(OutputItem)));
  if (!item) {
    value_list_free(list);
    raise_error(err::kOutOfMemory);
    return 0;
  }
  item->kind = kItemValueList;
  item->mark = mark;
  item->list = list;
  output_queue_append(item);
  return 1;
}

int output_row(const ColumnDescriptor* columns, std::uint16_t count, const std::uint8_t* row,
               std::uint32_t row_length) {
  OutputItem* item = new_item(kItemRowBuffer);
  if (!item) return 0;
  // At least one element is requested, since malloc may answer null for size 0 and that would pass
  // for a lack of memory.
  item->columns = static_cast<ColumnDescriptor*>(std::malloc(sizeof(ColumnDescriptor) * std::max<std::size_t>(count, 1)));
  item->row = static_cast<std::uint8_t*>(std::malloc(std::max<std::uint32_t>(row_length, 1)));
  if (!item->columns || !item->row) {
    free_item(item);
    raise_error(err::kOutOfMemory);
    return 0;
  }
  std::copy(columns, columns + count, item->columns);
  std::memcpy(item->row, row, row_length);
  item->column_count = count;
  output_queue_append(item);
  return 1;
}

int output_cursor_page(std::uint32_t cursor_handle, std::uint16_t column_count) {
  OutputItem* item = new_item(kItemCursorPage);
  if (!item) return 0;
  item->cursor = cursor_handle;
  item->column_count = column_count;
  // Rows are read when the page is delivered, so the reference keeps the cursor there until
  // free_item gives it back.
  cursor_handle_add_ref(cursor_handle);
  output_queue_append(item);
  return 1;
}

// On success the item owns the reply and later frees it with std::free, so it must come from
// malloc. On false it stays with the caller.
bool output_server_buffer(std::uint8_t* reply, std::uint32_t length, bool big_endian) {
  auto* item = static_cast<OutputItem*>(std::calloc(1, sizeof(OutputItem)));
  if (!item) return false;
  const auto order = big_endian ? wire::ByteOrder::big : wire::ByteOrder::little;
  item->kind = kItemServerBuffer;
  item->server_reply = reply;
  item->server_length = length;
  item->server_big_endian = big_endian;
  item->entry_count = wire::load_u16(reply + wire::kOutputCountOffset, order);
  output_queue_append(item);
  return true;
}

// Works on the current session. The preparation fields are reset, so the item is formatted when it
// is first asked for.
void output_queue_append(OutputItem* item) {
  SessionRecord* s = current_session();
  item->next = nullptr;
  item->prepared = 0;
  item->converted = nullptr;
  item->data = nullptr;
  if (s->output_last) s->output_last->next = item;
  else s->output_first = item;
  s->output_last = item;
  // A caller blocked in output_wait_item has something to look at now, so the run is asked to
  // stop.
  if (s->run_flags & kRunCallerWaits) request_stop();
}

bool output_has_item() {
  SessionRecord* s = current_session();
  while (OutputItem* item = s->output_first) {
    const Readiness r = item_readiness(item);
    // An item that is not ready ends the search although others may follow, because output must
    // reach the caller in the order it was printed.
    if (r != Readiness::kDrop) return r == Readiness::kReady;
    output_drop_first(s);
  }
  return false;
}

std::int16_t output_wait_item(SessionRecord* s, std::int32_t wait) {
  set_current_session(s);
  if (output_has_item()) return 0;
  // An idle session has no program left that could print more.
  if (s->state == kStateIdle) return err::kNoItem;
  s->run_flags |= kRunCallerWaits;
  std::uint32_t budget;
  if (wait > 0) {
    s->run_flags = (s->run_flags & ~kRunReturnOnWait) | kRunOneBudget;
    // The wait counts in steps of 10 ms, so 5 gives a budget of 50 ms. -1 waits without limit,
    // while 0 and other negative values get the short budget.
    budget = static_cast<std::uint32_t>(wait) * 10;
  } else if (wait == -1) {
    s->run_flags &= ~(kRunReturnOnWait | kRunOneBudget);
    budget = kBudgetUnlimitedMs;
  } else {
    s->run_flags |= kRunReturnOnWait | kRunOneBudget;
    budget = kBudgetShortMs;
  }
  run_program(budget);
  // Asked again, because the run may also end with its budget spent and nothing printed.
  return output_has_item() ? 0 : err::kNoItem;
}

// Prepares the current value once; later calls return the same item until output_next_item moves
// on. A value list or server buffer must already have its current value, which output_has_item and
// output_next_item see to.
OutputItem* output_format_item(SessionRecord* s) {
  OutputItem* item = s->output_first;
  if (!item) return nullptr;
  if (item->prepared) return item;
  item->flags = 0;
  const bool row_item = item->kind == kItemRowBuffer || item->kind == kItemCursorPage;
  // Kept in the item, so a second try after a failed conversion does not read the column again.
  if (row_item && !item->value && !(item->value = row_item_value(s, item))) return nullptr;
  ValueRecord* v = item->value;
  if (item->mark) item->flags |= kFlagMark;
  if (item->kind == kItemServerBuffer) {
    if (!v) {
      s->api.origin = kOriginClient;
      s->api.code = err::kIllegalTypeInCalculation;
      return nullptr;
    }
    item->flags |= item->entry_flags & (kFlagLast | kFlagMark);
  } else if (row_item ? item->column + 1u >= item->column_count : !item->list) {
    item->flags |= kFlagLast;
  }
  TypeWord type = v ? v->type : type_word_of(SC_VARCHAR, 0);
  bool null = !v || v->is_null();
  const std::uint8_t* data = v ? v->data() : nullptr;
  unsigned dal = dal_type_of_word(type);
  // A type outside the table of 27 goes out unconverted.
  const OutputConversion conv = dal >= 1 && dal <= 27 ? s->conversion[dal] : OutputConversion{1, 0, nullptr};
  if (conv.mode != 1 && !item->converted) {
    SessionRecord* saved = current_session();
    // Conversions and procedures raise errors and run in the current session, so the item's
    // session takes that place until they are done.
    set_current_session(s);
    ValueRecord* out = nullptr;
    bool failed = false;
    if (conv.mode == 8 && null) {
      out = value_new_string(SC_VARCHAR, "$NULL", 5);
      // An output null without failure means that the value needs no conversion; failed tells this
      // apart from an error.
      failed = !out;
    } else if (conv.mode == 8 && type_storage(type) == SC_VARCHAR) {
      // delivered as it is
    } else {
      // The conversion or procedure gets a copy, which leaves the item's own value intact for
      // another try.
      ValueRecord* copy = v ? value_copy(v) : value_new_null(type);
      if (conv.mode == 2 || conv.mode == 8) {
        out = copy ? value_convert(conv.target, copy) : nullptr;
      } else if (conv.mode == 4) {
        if (!conv.procedure) {
          value_release(copy);
          raise_error(err::kNoOutputConversion);
        } else if (copy) {
          out = run_procedure_nested(conv.procedure, copy);
        }
      } else {
        out = copy;
      }
      failed = !out;
    }
    set_current_session(saved);
    if (failed) {
      s->api.detailed = 1;
      s->api.origin = 0;
      s->api.code = s->error.final_error;
      if (s->state == kStateIdle) {
        SessionRecord* keep = current_session();
        // end_program works on the current session, so the switch is made once more around it.
        set_current_session(s);
        end_program();
        set_current_session(keep);
      }
      return nullptr;
    }
    if (out) {
      item->converted = out;
      type = out->type;
      null = out->is_null();
      data = out->data();
      dal = dal_type_of_word(type);
    }
  } else if (item->converted) {
    type = item->converted->type;
    null = item->converted->is_null();
    data = item->converted->data();
    dal = dal_type_of_word(type);
  }
  item->type = type;
  item->dal_type = dal;
  item->prepared = 1;
  item->piece = 0;
  item->text = 0;
  // output_deliver tests kFlagNull before it touches data, which is why data may be null here.
  if (null) {
    item->flags |= kFlagNull;
    item->length = 0;
    item->data = nullptr;
    return item;
  }
  const unsigned sc = type_storage(type);
  switch (sc) {
    case SC_UNICODE: item->length = wide_length(data); item->data = data; break;
    case SC_VARBINARY: case SC_VARCHAR: item->length = counted_length(data); item->data = data + 2; break;
    case SC_OBJNAME: case SC_CSTRING:
      item->length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(data)));
      item->data = data;
      break;
    case SC_LONGBIN: case SC_LONGCHAR: item->length = long_descriptor_length(data); item->data = data; break;
    // The id lies at the end of the printed value, behind the state's handle, and just the id is
    // delivered.
    case SC_CURSOR: item->length = sizeof(XclCursorId); item->data = data + kPrintedCursorBytes - sizeof(XclCursorId); break;
    default: item->length = type_length(type); item->data = data; break;
  }
  // Relies on the text types having neighbouring storage codes from SC_OBJNAME to SC_VARCHAR.
  if (sc >= SC_OBJNAME && sc <= SC_VARCHAR) {
    item->text = 1;
    // Bit 1 of the option cuts zero bytes off the end: two letters and two zeros shrink from
    // length 4 to 2.
    if (cp_zero_trim(s) & 2)
      while (item->length > 0 && item->data[item->length - 1] == 0) --item->length;
  }
  return item;
}

std::int16_t output_next_item(SessionRecord* s, bool skip_whole) {
  OutputItem* item = s->output_first;
  if (!item) return err::kNoItem;
  if (item->prepared && (item->dal_type == DAL_LONGCHAR || item->dal_type == DAL_LONGBIN)) {
    if (skip_whole || item->length == 0) item->piece = item->length;
    // A long value advances by the piece last delivered and stays current while bytes remain:
    // 10000 bytes less a piece of 4096 leave 5904. A piece of 0 moves nothing, so a failed read
    // can be repeated.
    item->length -= item->piece <= item->length ? item->piece : item->length;
    if (item->length > 0) return 0;
  }
  value_release(item->converted);
  item->converted = nullptr;
  item->prepared = 0;
  item->data = nullptr;
  if (item->kind == kItemValueList) {
    if (item->value && !item->value->shared()) value_free(item->value);
    item->value = nullptr;
    item->has_current = false;
    if (take_next_value(item)) return 0;
  } else if (item->kind == kItemServerBuffer) {
    value_release(item->value);
    item->value = nullptr;
    item->has_current = false;
    if (take_next_entry(item)) return 0;
  } else if (item->kind == kItemRowBuffer || item->kind == kItemCursorPage) {
    value_release(item->value);
    item->value = nullptr;
    if (++item->column < item->column_count) return 0;
    if (item->kind == kItemCursorPage) {
      // The page goes on with the cursor's next row, once it is there.
      item->column = 0;
      CursorState* c = cursor_from_handle(item->cursor);
      const MoveResult r = c ? cursor_next(c) : kMoveAfterLast;
      if (r == kMoveOnRow) return 0;
      // The page stays at the head of the queue with column 0 and waits for its rows.
      if (r == kMoveNeedRows) return err::kNoItem;
    }
  }
  output_drop_first(s);
  OutputItem* head = s->output_first;
  if (!head) return err::kNoItem;
  // The new head gets its first value here, so the caller can format it without asking
  // output_has_item in between.
  if (head->kind == kItemValueList && !head->has_current) take_next_value(head);
  if (head->kind == kItemServerBuffer && !head->has_current) take_next_entry(head);
  if (head->kind == kItemCursorPage && cursor_page_readiness(head) != Readiness::kReady) return err::kNoItem;
  return 0;
}

void output_drop_first(SessionRecord* s) {
  OutputItem* item = s->output_first;
  if (!item) return;
  s->output_first = item->next;
  // The tail pointer must not outlive the last item, or the next append would write into freed
  // memory.
  if (s->output_last == item) s->output_last = nullptr;
  free_item(item);
}

void output_drop_all(SessionRecord* s) {
  while (s->output_first) output_drop_first(s);
}

std::uint32_t output_deliver(SessionRecord* s, OutputItem* item, std::int32_t size, std::uint8_t* buffer) {
  if (item->flags & kFlagNull) return 0;
  const unsigned sc = type_storage(item->type);
  if (item->text) {
    const unsigned cp5 = cp_text_options(s);
    const bool terminate = cp5 & 1, size_counts = cp5 & 2, length_counts = cp5 & 8;
    // Without size_counts the buffer is taken to hold one byte more than size. For size 10 the
    // room for text is 9 when terminating with the zero counted, 10 when terminating with it
    // uncounted, and 11 with neither option. 64 bits keep the sum from overflowing.
    std::int64_t usable = size;
    if (terminate && size_counts) usable = std::int64_t{size} - 1;
    else if (!terminate && !size_counts) usable = std::int64_t{size} + 1;
    if (usable <= 0) return 0;
    std::uint32_t n = item->length < usable ? item->length : static_cast<std::uint32_t>(usable);
    std::memcpy(buffer, item->data, n);
    // Zeros at the end of the text become blanks, so that they cannot be taken for the terminator.
    for (std::uint32_t i = n; i > 0 && buffer[i - 1] == 0; --i) buffer[i - 1] = ' ';
    // The zero is left out just when termination is off and the text fills the room exactly; a
    // shorter text gets one even then.
    if (!(!terminate && n == usable)) {
      buffer[n] = 0;
      if (length_counts) ++n;
    }
    return n;
  }
  if (sc == SC_TIMESTAMP) {
    if (size < 8) return 0;
    if (cp_swap_timestamp(s)) {
      std::memcpy(buffer, item->data + 4, 4);
      std::memcpy(buffer + 4, item->data, 4);
    } else {
      std::memcpy(buffer, item->data, 8);
    }
    return 8;
  }
  if (sc == SC_DECIMAL || sc == SC_MONEY) {
    const std::uint32_t n = item->length;
    // A decimal is not cut: a buffer that is too small gets nothing, since part of the digits
    // would read as another number.
    if (size < 0 || n > static_cast<std::uint32_t>(size)) return 0;
    std::memcpy(buffer, item->data, n);
    // Done in the caller's buffer, so the queued value keeps its own sign form.
    if (cp_packed_decimal(s) && n > 0) to_trailing_sign(buffer, n);
    return n;
  }
  if (sc == SC_LONGBIN || sc == SC_LONGCHAR) {
    // item->length is what remains of the value; the next piece starts
    // where the delivered ones end.
    const std::uint32_t total = long_descriptor_length(item->data);
    const std::uint32_t n = size < 0 ? 0 : std::min(item->length, static_cast<std::uint32_t>(size));
    // With a total of 10000 and 5904 remaining, reading starts at offset 4096.
    const ErrorWord rc = blob_read_part(item->data, total - item->length, n, buffer);
    if (rc != 0) {
      s->api.origin = kOriginClient;
      s->api.code = error_code_of(rc);
      // Tells output_next_item that nothing was delivered, so the value does not advance.
      item->piece = 0;
      return 0;
    }
    item->piece = n;
    return n;
  }
  // Other types are cut to the buffer, which then gets the leading bytes; a negative size counts
  // as 0.
  const std::uint32_t n = size < 0 ? 0 : (item->length < static_cast<std::uint32_t>(size) ? item->length : size);
  std::memcpy(buffer, item->data, n);
  return n;
}

}  // namespace brenvox
