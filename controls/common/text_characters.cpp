// Character-level edits and counts on form texts (see text_characters.h).
#include "controls/common/text_characters.h"

#include <algorithm>
#include <set>

namespace brenvox::controls {

std::string replace_chars(std::string_view text, std::string_view new_text, std::string_view old_text) {
  std::string copy(text);
  if (old_text.empty()) return copy;
  // Each step depends on the text alone, so a text seen before would repeat
  // for ever.
  std::set<std::string> seen;
  for (std::size_t at = copy.find(old_text); at != std::string::npos; at = copy.find(old_text)) {
    if (!seen.insert(copy).second) break;
    copy.replace(at, std::min(new_text.size(), copy.size() - at), new_text.substr(0, copy.size() - at));
  }
  return copy;
}

int count_digits(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace brenvox::controls
