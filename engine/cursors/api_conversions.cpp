// The session's table of the caller's conversion routines.
#include "engine/cursors/api_conversions.h"

#include <new>

#include "engine/session/session.h"

namespace brenvox {

namespace {

// Searches the entries in order. The numbers are wider than the stored 16 bits, so one outside
// that range matches nothing. The returned pointer holds only until the vector is next changed.
XclConversionEntry* find_entry(const SessionRecord* s, std::int32_t source, std::int32_t target) {
  if (!s->xcl_conversions || target < 0) return nullptr;
  for (XclConversionEntry& e : s->xcl_conversions->entries)
    if (e.source == source && e.target == target) return &e;
  return nullptr;
}

}  // namespace

XclConversionRoutine xcl_find_conversion(const SessionRecord* s, std::int32_t source, std::int32_t target) {
  const XclConversionEntry* e = find_entry(s, source, target);
  return e ? e->routine : nullptr;
}

bool xcl_register_conversion(SessionRecord* s, std::uint16_t source, std::uint16_t target,
                             XclConversionRoutine routine) {
  // Replacing in place keeps a single entry per pair and needs no memory, so it cannot fail.
  if (XclConversionEntry* e = find_entry(s, source, target)) {
    e->routine = routine;
    return true;
  }
  try {
    if (!s->xcl_conversions) s->xcl_conversions = new XclConversionTable;
    s->xcl_conversions->entries.push_back({source, target, routine});
    return true;
  } catch (const std::bad_alloc&) {
    // A table made just above may still be empty when the push fails. It is freed so that a
    // session without registrations has a null table; older entries survive a failed push
    // unchanged.
    if (s->xcl_conversions && s->xcl_conversions->entries.empty()) xcl_conversions_free(s);
    return false;
  }
}

void xcl_remove_conversion(SessionRecord* s, std::uint16_t source, std::uint16_t target) {
  if (!s->xcl_conversions) return;
  auto& entries = s->xcl_conversions->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    // The erase invalidates the iterator, so the loop must end here; a pair has no second entry to
    // look for.
    if (it->source == source && it->target == target) {
      entries.erase(it);
      break;
    }
  }
  // This comes last because entries refers into the table that is freed.
  if (entries.empty()) xcl_conversions_free(s);
}

void xcl_conversions_free(SessionRecord* s) {
  delete s->xcl_conversions;
  s->xcl_conversions = nullptr;
}

}  // namespace brenvox
