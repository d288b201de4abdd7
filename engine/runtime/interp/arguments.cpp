/*
 * Keeps a session's stack of values, allocated on the first push and freed once a pop or drop
 * leaves it empty. Values leave by argument_pop, by argument_drop_to_base, or through
 * get_argument, which counts from base. Ownership travels with the value: one marked lent turns
 * owned again when it is taken out of its slot.
 */
#include "engine/runtime/interp/arguments.h"

#include <cstdlib>

#include "engine/api/client/session.h"
#include "engine/runtime/interp/raise.h"
#include "engine/src/client/util.h"

namespace brenvox {

namespace {
constexpr std::uint32_t kGrowStep = 16;

ValueRecord* take_slot(ArgumentStack* st, std::uint32_t i) {
  ValueRecord* v = st->slots[i];
  st->slots[i] = nullptr;
  if (v && v->owner == kValueLent) v->owner = kValueOwned;
  return v;
}

void free_if_empty(SessionRecord* s) {
  ArgumentStack* st = s->arguments;
  if (st && st->count == 0) {
    std::free(st->slots);
    std::free(st);
    s->arguments = nullptr;
  }
}
}  // namespace

int argument_push(ValueRecord* value) {
  SessionRecord* s = current_session();
  ArgumentStack* st = s->arguments;
  if (!st) {
    st = static_cast<ArgumentStack*>(std::calloc(1, sizeof(ArgumentStack)));
    if (!st) {
      value_release(value);
      raise_error(err::kOutOfMemory);
      return 0;
    }
    s->arguments = st;
  }
  // A new stack has count and capacity 0, so its first push already grows it to 16 slots; the 17th
  // value makes it 32.
  if (st->count == st->capacity) {
    auto* grown = static_cast<ValueRecord**>(
        std::realloc(st->slots, (st->capacity + kGrowStep) * sizeof(ValueRecord*)));
    if (!grown) {
      value_release(value);
      // Frees a stack this push created; one holding values stays, as a failed realloc leaves
      // slots intact.
      free_if_empty(s);
      raise_error(err::kOutOfMemory);
      return 0;
    }
    st->slots = grown;
    st->capacity += kGrowStep;
  }
  st->slots[st->count++] = value;
  return 1;
}

ValueRecord* argument_pop() {
  SessionRecord* s = current_session();
  ArgumentStack* st = s->arguments;
  if (!st || st->count == 0) return nullptr;
  ValueRecord* v = take_slot(st, --st->count);
  free_if_empty(s);
  return v;
}

void argument_drop_to_base() {
  SessionRecord* s = current_session();
  ArgumentStack* st = s->arguments;
  if (!st) return;
  while (st->count > st->base) value_release(take_slot(st, --st->count));
  free_if_empty(s);
}

ValueRecord* get_argument(std::uint32_t n, int keep) {
  ArgumentStack* st = current_session()->arguments;
  // With base 2 and count 5, n 2 reads slot 4 and n 3 gives null.
  if (!st || st->base + n >= st->count) return nullptr;
  ValueRecord*& slot = st->slots[st->base + n];
  ValueRecord* v = slot;
  if (!v) return nullptr;
  if (keep) {
    if (v->owner == kValueOwned) v->owner = kValueLent;
  } else {
    // The slot is emptied but count stays, so later indexes still match; the null goes when the
    // stack is popped.
    slot = nullptr;
    if (v->owner == kValueLent) v->owner = kValueOwned;
  }
  return v;
}

std::uint32_t argument_top_type() {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count == 0 || !st->slots[st->count - 1]) return 0;
  return st->slots[st->count - 1]->type;
}

void argument_stack_free(SessionRecord* s) {
  ArgumentStack* st = s->arguments;
  if (!st) return;
  st->base = 0;
  while (st->count > 0) value_release(take_slot(st, --st->count));
  free_if_empty(s);
}

}  // namespace brenvox
