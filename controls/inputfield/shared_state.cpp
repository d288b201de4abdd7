/*
 * Keeps a short list of typed texts without storing beginnings of existing entries, and completes
 * by prefix.
 */
#include "controls/inputfield/shared_state.h"

namespace brenvox::fendrix {

void TypedHistory::offer(std::string_view text) {
  if (text.empty()) return;
  for (const auto& entry : entries_) {
    if (std::string_view(entry).starts_with(text)) return;
  }
  if (entries_.size() < kCapacity) {
    entries_.emplace_back(text);
  } else {
    // With 50 entries held, a new text replaces the fiftieth; the first 49 stay.
    entries_.back() = std::string(text);
  }
}

const std::string* TypedHistory::completion(std::string_view typed) const {
  const std::string* found = nullptr;
  for (const auto& entry : entries_) {
    // The scan runs on after a match, so the latest entry wins.
    if (std::string_view(entry).starts_with(typed)) found = &entry;
  }
  return found;
}

}  // namespace brenvox::fendrix
