// What every query control of a program shares: the result table of the
// last execution (ResultGrid) and the lookup cache (ResultCache). The
// program makes one QueryResults and hands it to each control it creates;
// an execution on one control replaces what Dati reads on all of them.
// Used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/common/form_value.h"

namespace brenvox::corvinde {

// Rows by columns of values with a current row; rows and columns count from 1.
class ResultGrid {
 public:
  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }
  std::int32_t current_row() const { return current_row_; }

  // No rows, no columns, current row 0.
  void clear();
  // R rows of C values to come, filled row by row with append; the cells
  // not filled read as Empty.
  void resize(std::int32_t rows, std::int32_t cols);
  void append(controls::FormValue value);
  // R rows and no columns: a count read without its values.
  void set_rows_only(std::int32_t rows);
  // The value at (row, col); row 0 is the current row; nullopt outside.
  std::optional<controls::FormValue> at(std::int32_t row, std::int32_t col) const;
  // 1 when there are rows, else 0.
  void reset_current_row() { current_row_ = rows_ > 0 ? 1 : 0; }
  // False at the last (first) row, where the row stays.
  bool next();
  bool previous();

 private:
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::int32_t current_row_ = 0;
  std::size_t cells_ = 0;
  std::vector<controls::FormValue> values_;  // row by row
};

// The values that lookups read, by the exact text that was sent, so that a
// lookup repeated for every loaded record costs no engine call. Bounded: at
// most kMaxEntries texts and kMaxValues values in all; a result that does
// not fit is not cached. With every entry taken the newest one is replaced.
class ResultCache {
 public:
  static constexpr std::size_t kMaxEntries = 50;
  static constexpr std::size_t kMaxValues = 100;

  // The values stored for exactly this text.
  const std::vector<controls::FormValue>* find(std::string_view text) const;
  // Keeps a finished lookup's values; false when they do not fit.
  bool store(std::string text, std::vector<controls::FormValue> values);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    std::vector<controls::FormValue> values;
  };
  std::size_t values_held() const;
  std::vector<Entry> entries_;
};

struct QueryResults {
  ResultGrid grid;
  ResultCache cache;
};

// Whether a text sent is a selection that changes no data: by the forms'
// convention it starts with "select" and ends with "for extract;" (letter
// case and blanks around aside). Anything else may change data, which
// empties the lookup cache.
bool is_selection(std::string_view text);

}  // namespace brenvox::corvinde
