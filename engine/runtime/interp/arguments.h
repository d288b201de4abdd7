// The argument stack: values computed by expression nodes, consumed in order
// by the statement node that follows them.
#pragma once

#include <cstdint>

namespace brenvox {

struct ValueRecord;
struct SessionRecord;

struct ArgumentStack {
  std::uint32_t count;
  std::uint32_t capacity;
  std::uint32_t base;
  ValueRecord** slots;
};

// Pushes a value (null pushes an empty slot). 1, or 0 after raising
// "Out of memory" (the value is released).
int argument_push(ValueRecord* value);
// Pops the top value (a lent value becomes owned again); null when empty.
ValueRecord* argument_pop();
// Pops and releases values down to the base.
void argument_drop_to_base();
// The value in slot base + n: keep 0 takes it, 1 borrows it (marked lent).
ValueRecord* get_argument(std::uint32_t n, int keep);
// Storage type of the top value, 0 when none.
std::uint32_t argument_top_type();
// Base 0, every value released, the stack freed.
void argument_stack_free(SessionRecord* s);

}  // namespace brenvox
