/*
 * Holds the values a session passes as arguments, pushed on top and then popped or read by
 * position above a base. A slot is null, a plain record pointer, a pointer tagged as borrowed from
 * a variable, or a number marker whose value sits at the same index in a parallel array. Tagged
 * pointers and markers must be resolved before use, so borrowed records are copied and numbers
 * turned into records before get_argument hands them out. Pushing creates and grows the stack on
 * demand; argument_stack_free ends it.
 */
#include "engine/interp/arguments.h"

#include <cstdlib>
#include <cstring>

#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {
constexpr std::uint32_t kGrowStep = 16;
// The tag is stored in the pointer itself, so a record's address must have this bit clear.
constexpr std::uintptr_t kBorrowedBit = kArgumentBorrowedBit;
constexpr std::uint32_t kNoneBorrowed = kArgumentNoneBorrowed;

bool is_borrowed(const ValueRecord* slot) { return reinterpret_cast<std::uintptr_t>(slot) & kBorrowedBit; }
ValueRecord* untagged(ValueRecord* slot) {
  return reinterpret_cast<ValueRecord*>(reinterpret_cast<std::uintptr_t>(slot) & ~kBorrowedBit);
}

// A copy of a borrowed slot's record in its place.
void copy_in_place(ValueRecord*& slot) {
  if (is_borrowed(slot)) slot = value_copy(untagged(slot));
}

// Empties a slot: a borrowed record stays with its variable, a lent one
// is owned again and released.
void release_slot(ArgumentStack* st, std::uint32_t i) {
  ValueRecord* v = st->slots[i];
  st->slots[i] = nullptr;
  // This test must precede the owner check: a tagged pointer or number marker is not an address to
  // read through.
  if (is_borrowed(v) || is_number_slot(v)) return;
  if (v && v->owner == kValueLent) v->owner = kValueOwned;
  value_release(v);
}

// An emptied stack stays with the session for the next statement, as if
// new: base 0.
void reset_if_empty(ArgumentStack* st) {
  if (st->count == 0) {
    st->base = 0;
    st->borrowed_from = kNoneBorrowed;
  }
}

// The stack with room for one more value, or null.
ArgumentStack* grow_for_push(SessionRecord* s) {
  ArgumentStack* st = s->arguments;
  if (!st) {
    st = static_cast<ArgumentStack*>(std::calloc(1, sizeof(ArgumentStack)));
    if (!st) return nullptr;
    st->borrowed_from = kNoneBorrowed;
    s->arguments = st;
  }
  if (st->count == st->capacity) {
    // The slots and their number slots share one block (slots first), so a
    // program's first push costs one allocation and its end one free.
    const std::uint32_t capacity = st->capacity + kGrowStep;
    static_assert(sizeof(ValueRecord*) % alignof(ScalarArgument) == 0);
    auto* grown = static_cast<ValueRecord**>(
        std::realloc(st->slots, capacity * (sizeof(ValueRecord*) + sizeof(ScalarArgument))));
    // A failed realloc leaves the old block and the stack's fields intact, so the stack remains
    // usable.
    if (!grown) return nullptr;
    auto* numbers = reinterpret_cast<ScalarArgument*>(grown + capacity);
    // The numbers follow the slots, so growing from 16 to 32 moves them from behind slot 16 to
    // behind slot 32. The ranges can overlap, hence memmove.
    std::memmove(numbers, grown + st->capacity, st->count * sizeof(ScalarArgument));
    st->slots = grown;
    st->numbers = numbers;
    st->capacity = capacity;
  }
  return st;
}

inline ArgumentStack* stack_for_push(SessionRecord* s) {
  ArgumentStack* st = s->arguments;
  return st && st->count < st->capacity ? st : grow_for_push(s);
}
}  // namespace

// Takes over the value even on failure, when it is released; the borrowed form leaves it alone,
// since it belongs to a variable.
int argument_push(ValueRecord* value) {
  ArgumentStack* st = stack_for_push(current_session());
  if (!st) {
    value_release(value);
    raise_error(err::kOutOfMemory);
    return 0;
  }
  st->slots[st->count++] = value;
  return 1;
}

int argument_push_borrowed_slow(ValueRecord* value) {
  ArgumentStack* st = stack_for_push(current_session());
  if (!st) {
    raise_error(err::kOutOfMemory);
    return 0;
  }
  return argument_push_borrowed(st, value);
}

int argument_push_number_slow(ScalarArgument number) {
  ArgumentStack* st = stack_for_push(current_session());
  if (!st) {
    raise_error(err::kOutOfMemory);
    return 0;
  }
  return argument_push_number(st, number);
}

ValueRecord* argument_pop() {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count == 0) return nullptr;
  --st->count;
  ValueRecord* v = argument_take(st, st->count);
  reset_if_empty(st);
  return v;
}

// Slots from borrowed_from on may be of other kinds too; copy_in_place skips those.
void argument_copy_borrowed_slots(ArgumentStack* st) {
  for (std::uint32_t i = st->borrowed_from; i < st->count; ++i) copy_in_place(st->slots[i]);
  st->borrowed_from = kNoneBorrowed;
}

void argument_drop_to_base() {
  ArgumentStack* st = current_session()->arguments;
  if (!st) return;
  while (st->count > st->base) release_slot(st, --st->count);
  reset_if_empty(st);
}

// n counts from 0 at the base: with base 2 and count 5, n may be 0 to 2, and 3 gives null. Without
// keep the slot becomes null but count stays, so the other positions do not shift.
ValueRecord* get_argument(std::uint32_t n, int keep) {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->base + n >= st->count) return nullptr;
  ValueRecord*& slot = st->slots[st->base + n];
  copy_in_place(slot);
  if (is_number_slot(slot)) slot = number_slot_record(st->numbers[st->base + n]);
  ValueRecord* v = slot;
  if (!v) return nullptr;
  // A kept record stays in its slot marked as lent; taking it later makes it owned again.
  if (keep) {
    if (v->owner == kValueOwned) v->owner = kValueLent;
  } else {
    slot = nullptr;
    if (v->owner == kValueLent) v->owner = kValueOwned;
  }
  return v;
}

std::uint32_t argument_top_type() {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count == 0 || !st->slots[st->count - 1]) return 0;
  if (is_number_slot(st->slots[st->count - 1])) return st->numbers[st->count - 1].type;
  return untagged(st->slots[st->count - 1])->type;
}

void argument_stack_free(SessionRecord* s) {
  ArgumentStack* st = s->arguments;
  if (!st) return;
  while (st->count > 0) release_slot(st, --st->count);
  // The numbers share this block, so they need no free of their own.
  std::free(st->slots);
  std::free(st);
  s->arguments = nullptr;
}

}  // namespace brenvox
