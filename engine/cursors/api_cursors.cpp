// The per-session table of API cursors and their expiry.
#include "engine/cursors/api_cursors.h"

#include <cstring>
#include <new>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_state.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr std::size_t kTableGrowth = 10;
// A slot has to fit the low 16 bits of an id. As the table grows by tens, it ends at 65530 slots:
// ten more would make 65540.
constexpr std::size_t kMaxSlots = 0xFFFF;

// The first free slot, growing the table by ten when every slot is used;
// -1 when it cannot grow.
std::int32_t free_slot(XclCursorTable& table) {
  for (std::size_t i = 0; i < table.slots.size(); ++i)
    if (!table.slots[i]) return static_cast<std::int32_t>(i);
  if (table.slots.size() + kTableGrowth > kMaxSlots) return -1;
  const std::size_t first = table.slots.size();
  // The resize may throw for lack of memory; xcl_cursor_new catches that. Existing slot numbers do
  // not change, so ids already handed out stay valid.
  table.slots.resize(first + kTableGrowth, nullptr);
  return static_cast<std::int32_t>(first);
}

}  // namespace

void xcl_set_clock(XclClock clock) { engine().xcl_clock = clock; }
std::uint32_t xcl_clock_now() {
  // Without a clock set by a test, the platform's tick is used.
  const XclClock clock = engine().xcl_clock;
  return clock ? clock() : clock_tick();
}

XclCursor* xcl_cursor_new(CursorState* cursor, const char* name) {
  SessionRecord* s = current_session();
  if (!s || !cursor) return nullptr;
  try {
    if (!s->api_cursors) s->api_cursors = new XclCursorTable;
    XclCursorTable& table = *s->api_cursors;
    const std::int32_t slot = free_slot(table);
    if (slot < 0) {
      if (table.in_use == 0) {
        delete s->api_cursors;
        s->api_cursors = nullptr;
      }
      value_raise(err::kOutOfMemory);
      return nullptr;
    }
    auto* x = new XclCursor;
    x->bindings.resize(cursor->column_count());
    x->slot = static_cast<std::uint16_t>(slot);
    x->check = ++engine().xcl_check_counter;
    // At most 31 characters are copied, and the last byte stays zero from the initializer, so a
    // longer name is cut but still terminated. A null name becomes an empty one.
    std::strncpy(x->name, name ? name : "", kXclNameBuffer - 1);
    x->cursor = cursor;
    // Nothing from here on can throw, so the reference, the slot and the count change together and
    // only for a complete cursor.
    ++cursor->reference_count;
    table.slots[static_cast<std::size_t>(slot)] = x;
    ++table.in_use;
    return x;
  } catch (const std::bad_alloc&) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
}

// The id is written in decimal: slot 3 with check 7 is 0x00070003, which gives "?458755".
std::string printed_cursor_variable(const XclCursor& x) { return kPrintedCursorName + std::to_string(x.id()); }

// The steps have an order: the variable's name is built from the id and the reference is dropped
// through x, so both come before the delete. A caller must not touch the table afterwards without
// looking at the session's pointer again.
void xcl_cursor_free(XclCursor* x) {
  SessionRecord* s = current_session();
  if (!x || !s || !s->api_cursors) return;
  // The variable a printed cursor's fetches went through goes with it.
  if (std::strcmp(x->name, kPrintedCursorName) == 0) symbol_remove_by_name(printed_cursor_variable(*x).c_str());
  XclCursorTable* table = s->api_cursors;
  table->slots[x->slot] = nullptr;
  --table->in_use;
  cursor_drop_reference(x->cursor, false);
  delete x;
  if (table->in_use == 0) {
    delete table;
    s->api_cursors = nullptr;
  }
}

void xcl_cursor_free_all() {
  SessionRecord* s = current_session();
  // Each round frees one cursor and starts again at slot 0. The loop ends because freeing the last
  // cursor sets the session's pointer to null.
  while (s && s->api_cursors) {
    for (XclCursor* x : s->api_cursors->slots) {
      if (x) {
        xcl_cursor_free(x);
        break;  // the table may be gone with the last one
      }
    }
  }
}

void xcl_cursor_expire() {
  SessionRecord* s = current_session();
  if (!s || !s->api_cursors) return;
  // The time is read once, so the cursors are judged against the same tick.
  const std::uint32_t now = xcl_clock_now();
  // Slots are read by index: freeing the last cursor frees the table.
  const std::size_t count = s->api_cursors->slots.size();
  for (std::size_t i = 0; i < count && s->api_cursors; ++i) {
    XclCursor* x = s->api_cursors->slots[i];
    // An expiry of 0 means no limit and has to be ruled out before the ticks are compared.
    if (x && x->expiry != 0 && tick_reached(now, x->expiry)) xcl_cursor_free(x);
  }
}

XclCursor* xcl_cursor_find(XclCursorId id) {
  SessionRecord* s = current_session();
  if (!s || !s->api_cursors) return nullptr;
  // The low half of the id is the slot and the high half the check number, so 0x00070003 asks for
  // slot 3 and is answered only if the cursor there has check 7. A slot that was reused holds
  // another check number and gives null.
  const std::uint16_t slot = id & 0xFFFF;
  if (slot >= s->api_cursors->slots.size()) return nullptr;
  XclCursor* x = s->api_cursors->slots[slot];
  return x && x->check == (id >> 16) ? x : nullptr;
}

}  // namespace brenvox
