// Slots of cursor states: a handle is the slot number plus one in its low
// bits and the slot's generation above them.
#include "engine/cursors/cursor_handles.h"

#include <new>
#include <vector>

#include "engine/session/engine_state.h"

namespace brenvox {
namespace {

constexpr unsigned kSlotBits = 20;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kMaxSlots = kSlotMask;  // the slot number plus one fits
constexpr std::uint32_t kGenerationMask = (1u << (32 - kSlotBits)) - 1;

struct Slot {
  CursorState* cursor = nullptr;
  std::uint32_t generation = 0;
};

}  // namespace

// The slots, held by the engine state. Never destroyed: sessions still close
// their cursors while the process exits, after static objects may have gone.
struct CursorHandleTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free_slots;
};

namespace {

CursorHandleTable& table() {
  CursorHandleTable*& t = engine().cursor_handles;
  if (!t) t = new CursorHandleTable;
  return *t;
}

std::uint32_t make_handle(std::uint32_t slot, std::uint32_t generation) {
  return (generation << kSlotBits) | (slot + 1);
}

}  // namespace

std::uint32_t cursor_handle_new(CursorState* cursor) {
  std::vector<Slot>& slots = table().slots;
  std::vector<std::uint32_t>& free_slots = table().free_slots;
  try {
    std::uint32_t slot;
    if (!free_slots.empty()) {
      slot = free_slots.back();
      free_slots.pop_back();
    } else {
      if (slots.size() >= kMaxSlots) return 0;
      free_slots.reserve(slots.size() + 1);  // so that freeing never allocates
      slots.emplace_back();
      slot = static_cast<std::uint32_t>(slots.size() - 1);
    }
    slots[slot].cursor = cursor;
    return make_handle(slot, slots[slot].generation);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void cursor_handle_free(std::uint32_t handle) {
  if (!cursor_from_handle(handle)) return;
  std::vector<Slot>& slots = table().slots;
  const std::uint32_t slot = (handle & kSlotMask) - 1;
  slots[slot].cursor = nullptr;
  slots[slot].generation = (slots[slot].generation + 1) & kGenerationMask;
  table().free_slots.push_back(slot);
}

CursorState* cursor_from_handle(std::uint32_t handle) {
  const std::vector<Slot>& slots = table().slots;
  const std::uint32_t number = handle & kSlotMask;
  if (number == 0 || number > slots.size()) return nullptr;
  const Slot& s = slots[number - 1];
  if (!s.cursor || s.generation != handle >> kSlotBits) return nullptr;
  return s.cursor;
}

void cursor_handles_walk(void (*routine)(CursorState* cursor, const void* context), const void* context) {
  for (const Slot& s : table().slots)
    if (s.cursor) routine(s.cursor, context);
}

}  // namespace brenvox
