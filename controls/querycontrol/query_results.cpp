// The shared result table and lookup cache (see query_results.h).
#include "controls/querycontrol/query_results.h"

#include <algorithm>
#include <cctype>

namespace brenvox::corvinde {

using controls::FormValue;

// Holds the values of the last execution as one flat, row-by-row vector with a current row, keeps
// lookup values by their exact text, and tells selections from texts that may change data. A grid
// is sized first, filled by append in reading order, and then read by position or stepped through.
void ResultGrid::clear() {
  rows_ = cols_ = current_row_ = 0;
  cells_ = 0;
  values_.clear();
}

void ResultGrid::resize(std::int32_t rows, std::int32_t cols) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  // Widened before multiplying: 70000 by 70000 cells would overflow 32 bits. The current row is
  // not touched here; reset_current_row sets it.
  cells_ = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
  values_.clear();
  values_.reserve(cells_);
}

void ResultGrid::append(FormValue value) {
  // Values beyond rows times columns are dropped.
  if (values_.size() < cells_) values_.push_back(std::move(value));
}

void ResultGrid::set_rows_only(std::int32_t rows) {
  clear();
  rows_ = std::max(rows, 0);
}

std::optional<FormValue> ResultGrid::at(std::int32_t row, std::int32_t col) const {
  if (row == 0) row = current_row_;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return std::nullopt;
  // With 4 columns, row 2, column 3 gives 1 * 4 + 2 = 6. A cell inside the bounds but not yet
  // filled reads as Empty, not nullopt.
  const std::size_t at =
      static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col - 1);
  return at < values_.size() ? values_[at] : FormValue{};
}

bool ResultGrid::next() {
  if (current_row_ >= rows_) return false;
  ++current_row_;
  return true;
}

bool ResultGrid::previous() {
  if (current_row_ <= 1) return false;
  --current_row_;
  return true;
}

const std::vector<FormValue>* ResultCache::find(std::string_view text) const {
  for (const Entry& e : entries_) {
    if (e.text == text) return &e.values;
  }
  return nullptr;
}

std::size_t ResultCache::values_held() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += e.values.size();
  return n;
}

bool ResultCache::store(std::string text, std::vector<FormValue> values) {
  // Removing or adding an entry can invalidate pointers that find returned, so none may be used
  // after a store.
  if (entries_.size() == kMaxEntries) entries_.pop_back();
  // With 95 values held, 5 more still fit and 6 do not.
  if (values_held() + values.size() > kMaxValues) return false;
  entries_.push_back({std::move(text), std::move(values)});
  return true;
}

namespace {

bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Only the text is lowered, so the word must be given in lower case. The cast keeps negative
    // char values out of tolower, where they are undefined.
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_selection(std::string_view text) {
  text = trimmed(text);
  constexpr std::string_view kEnd = "for extract;";
  // The length check keeps the subtraction below from wrapping around on texts shorter than the
  // ending.
  if (!starts_with_word(text, "select") || text.size() < kEnd.size()) return false;
  return starts_with_word(text.substr(text.size() - kEnd.size()), kEnd);
}

}  // namespace brenvox::corvinde
