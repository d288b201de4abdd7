// What all input fields of one program share: the history of typed texts
// that text fields complete from, the value a field had when it got the
// focus, and the flags of a pending lookup and a running validation. The
// program makes one and hands it to every field it creates (the kind
// registration does), so tests make fresh ones. User-interface thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "controls/common/form_value.h"

namespace brenvox::fendrix {

class TypedHistory {
 public:
  static constexpr std::size_t kCapacity = 50;

  // Adds a text unless it is empty or an entry begins with it; when full the
  // last entry makes room.
  void offer(std::string_view text);
  void clear() { entries_.clear(); }
  const std::vector<std::string>& entries() const { return entries_; }
  // The last entry that begins with the text, nullptr when none does.
  const std::string* completion(std::string_view typed) const;

 private:
  std::vector<std::string> entries_;
};

struct FieldSharedState {
  TypedHistory history;
  controls::FormValue focus_value;
  bool lookup_pending = false;
  bool validation_in_progress = false;
};

}  // namespace brenvox::fendrix
