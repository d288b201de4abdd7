// The rows of the last search: a table of values with rows 0 to the search
// capacity and columns 0 to 90, row r, column c (both from 1) being column c
// of result row r. Row 0 and column 0 hold no result. Dimensioning to a new
// capacity drops every row; the search writes, record loading reads.
#pragma once

#include <vector>

#include "controls/common/form_value.h"

namespace tavrel::records {

class ResultRows {
 public:
  static constexpr int kLastColumn = 90;

  // Not dimensioned until the first capacity is chosen.
  bool dimensioned() const { return capacity_ >= 0; }
  int capacity() const { return capacity_ < 0 ? 0 : capacity_; }
  // Rows 0 to capacity, every value Empty.
  void dimension(int capacity);

  // Throws std::out_of_range outside rows 0..capacity, columns 0..90.
  const brenvox::controls::FormValue& at(int row, int column) const;
  brenvox::controls::FormValue& at(int row, int column);

 private:
  int capacity_ = -1;
  std::vector<brenvox::controls::FormValue> values_;
};

}  // namespace tavrel::records
