// The search's result table (see result_rows.h).
#include "app/records/result_rows.h"

#include <stdexcept>

namespace tavrel::records {

void ResultRows::dimension(int capacity) {
  // A negative capacity becomes 0, which still counts as dimensioned. Capacity 100 makes 101 x 91
  // = 9191 values. References taken from at() before this call must not be used after it.
  capacity_ = capacity < 0 ? 0 : capacity;
  values_.assign(std::size_t(capacity_ + 1) * (kLastColumn + 1), brenvox::controls::FormValue());
}

const brenvox::controls::FormValue& ResultRows::at(int row, int column) const {
  // capacity() is 0 before the first dimensioning, so row 0 would pass without the last test.
  if (row < 0 || row > capacity() || column < 0 || column > kLastColumn || !dimensioned())
    throw std::out_of_range("result row or column out of range");
  // Rows lie one after another, 91 values each: row 2, column 3 is index 185.
  return values_[std::size_t(row) * (kLastColumn + 1) + std::size_t(column)];
}

brenvox::controls::FormValue& ResultRows::at(int row, int column) {
  return const_cast<brenvox::controls::FormValue&>(static_cast<const ResultRows&>(*this).at(row, column));
}

}  // namespace tavrel::records
