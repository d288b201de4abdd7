// The argument stack: values computed by expression nodes, consumed in order
// by the statement node that follows them.
//
// A variable read pushes the variable's own record, borrowed (no copy). Only
// argument_pop_operand hands out a borrowed record as it is, to an operator
// that reads it at once; every other reader gets a copy in its place. The
// run loop copies every borrowed record before a node that is not a plain
// operand node (call, statement, ...) runs, so a borrowed record never sees
// the variable change or go away.
//
// A plain number that a DAL procedure returns waits in a number slot, its
// type and bits beside the stack, without a record: the expression plans
// that take a call's result read it as it is, and every other reader gets
// a record of its own made from it in its place.
#pragma once

#include <cstdint>

#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/number_ops.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

struct SessionRecord;

struct ArgumentStack {
  std::uint32_t count;
  std::uint32_t capacity;
  std::uint32_t base;
  std::uint32_t borrowed_from;  // no slot below this one is borrowed
  ValueRecord** slots;          // a borrowed record has its lowest bit set
  ScalarArgument* numbers;      // number slots: numbers[i] is slot i's value (in slots' block)
};

constexpr std::uintptr_t kArgumentBorrowedBit = 1;
constexpr std::uint32_t kArgumentNoneBorrowed = ~std::uint32_t{0};
// What a number slot holds in slots[i] (never a record's address).
constexpr std::uintptr_t kArgumentNumberTag = 2;

inline bool is_number_slot(const ValueRecord* slot) {
  return reinterpret_cast<std::uintptr_t>(slot) == kArgumentNumberTag;
}
// A number slot's value as a record of its own; null when memory ran out.
inline ValueRecord* number_slot_record(const ScalarArgument& number) {
  ValueRecord* v = value_new(number.type);
  if (v) set_number_result(v, number.type, 0, number.bits);
  return v;
}

// Pushes a value (null pushes an empty slot). 1, or 0 after raising
// "Out of memory" (the value is released).
int argument_push(ValueRecord* value);
// As argument_push, given the session's stack (null when it has none): a
// push with room left costs no call.
inline int argument_push_on(ArgumentStack* st, ValueRecord* value) {
  if (!st || st->count == st->capacity) return argument_push(value);
  st->slots[st->count++] = value;
  return 1;
}
// Pushes a variable's own value, borrowed, on the session's stack (null
// when it has none). 1, or 0 after raising.
int argument_push_borrowed_slow(ValueRecord* value);
inline int argument_push_borrowed(ArgumentStack* st, ValueRecord* value) {
  if (!st || st->count == st->capacity) return argument_push_borrowed_slow(value);
  if (st->count < st->borrowed_from) st->borrowed_from = st->count;
  st->slots[st->count++] = reinterpret_cast<ValueRecord*>(reinterpret_cast<std::uintptr_t>(value) | kArgumentBorrowedBit);
  return 1;
}
// Pushes a plain number (INTEGER, FLOAT or BOOLEAN, not NULL) as a number
// slot. 1, or 0 after raising "Out of memory".
int argument_push_number_slow(ScalarArgument number);
inline int argument_push_number(ArgumentStack* st, ScalarArgument number) {
  if (!st || st->count == st->capacity) return argument_push_number_slow(number);
  st->numbers[st->count] = number;
  st->slots[st->count++] = reinterpret_cast<ValueRecord*>(kArgumentNumberTag);
  return 1;
}
// Pops the top value (a lent value becomes owned again, a borrowed one is
// copied); null when empty.
ValueRecord* argument_pop();
// Pops the top value of the session's stack as it is: *borrowed tells that
// it is a variable's own record, to be read before anything else runs and
// never released.
inline ValueRecord* argument_pop_operand(ArgumentStack* st, bool* borrowed) {
  *borrowed = false;
  if (!st || st->count == 0) return nullptr;
  ValueRecord*& slot = st->slots[--st->count];
  ValueRecord* v = slot;
  slot = nullptr;
  if (st->count == 0) {
    st->base = 0;
    st->borrowed_from = kArgumentNoneBorrowed;
  }
  const auto bits = reinterpret_cast<std::uintptr_t>(v);
  if (bits & kArgumentBorrowedBit) {
    *borrowed = true;
    return reinterpret_cast<ValueRecord*>(bits & ~kArgumentBorrowedBit);
  }
  if (bits == kArgumentNumberTag) return number_slot_record(st->numbers[st->count]);
  if (v && v->owner == kValueLent) v->owner = kValueOwned;
  return v;
}
// Takes the value of slot i, leaving it empty, as get_argument(.., 0) does:
// a borrowed value is copied, a lent one is owned again, a number gets a
// record.
inline ValueRecord* argument_take(ArgumentStack* st, std::uint32_t i) {
  ValueRecord* v = st->slots[i];
  st->slots[i] = nullptr;
  const auto bits = reinterpret_cast<std::uintptr_t>(v);
  if (bits & kArgumentBorrowedBit) return value_copy(reinterpret_cast<ValueRecord*>(bits & ~kArgumentBorrowedBit));
  if (bits == kArgumentNumberTag) return number_slot_record(st->numbers[i]);
  if (v && v->owner == kValueLent) v->owner = kValueOwned;
  return v;
}
// As count calls of argument_pop on the session's stack (null when it has
// none), giving the values in pushed order in out; null for each value the
// stack lacks.
inline void argument_pop_many(ArgumentStack* st, std::uint32_t count, ValueRecord** out) {
  const std::uint32_t top = st ? st->count : 0;
  const std::uint32_t have = top < count ? top : count;
  const std::uint32_t missing = count - have;
  for (std::uint32_t i = 0; i < missing; ++i) out[i] = nullptr;
  if (!have) return;
  const std::uint32_t from = top - have;
  st->count = from;
  if (from == 0) {
    st->base = 0;
    st->borrowed_from = kArgumentNoneBorrowed;
  }
  for (std::uint32_t i = 0; i < have; ++i) out[missing + i] = argument_take(st, from + i);
}
// Replaces every borrowed value of the stack by a copy.
void argument_copy_borrowed_slots(ArgumentStack* st);
inline void argument_copy_borrowed(ArgumentStack* st) {
  if (st && st->borrowed_from < st->count) argument_copy_borrowed_slots(st);
}
// Pops and releases values down to the base.
void argument_drop_to_base();
// The value in slot base + n: keep 0 takes it, 1 borrows it (marked lent).
ValueRecord* get_argument(std::uint32_t n, int keep);
// Storage type of the top value, 0 when none.
std::uint32_t argument_top_type();
// Sets the base of the session's stack (null when it has none) when it holds
// values (an empty stack keeps base 0).
inline void argument_set_base(ArgumentStack* st, std::uint32_t base) {
  if (st && st->count) st->base = base;
}
// Base 0, every value released, the stack freed.
void argument_stack_free(SessionRecord* s);

}  // namespace brenvox
