/*
 * Keeps a grid's texts, sizes and alignments in step while rows and columns come and go, and turns
 * pointer places into cells. Row heights run parallel to the rows of cells, widths and alignments
 * to the columns, so a change of either count must resize them together, and a shrinking grid
 * pulls the current cell back inside. A mouse event first notes the cell under the pointer; a left
 * click then moves the current cell from that note.
 */
#include "platform/forms/grid.h"

#include <algorithm>
#include <tuple>

namespace brenvox::forms {

namespace {
// cell() returns a reference, so the text for places outside the grid must outlive the call.
const std::string kEmpty;
}

Grid::Grid(Form& form, std::string name, int index)
    : Control(form, ControlKind::grid, std::move(name), index) {
  set_rows(2);
  set_cols(2);
}

// Kept rows keep their texts and new ones get cols_ empty cells. With no rows left, row_ rests at
// 0, where cell() gives the empty text.
void Grid::set_rows(int rows) {
  rows = std::max(rows, 0);
  cells_.resize(std::size_t(rows), std::vector<std::string>(std::size_t(cols_)));
  row_heights_.resize(std::size_t(rows), kGridRowHeight);
  row_ = std::clamp(row_, 0, std::max(0, rows - 1));
  changed();
}

void Grid::set_cols(int cols) {
  cols_ = std::max(cols, 0);
  for (auto& row : cells_) row.resize(std::size_t(cols_));
  col_widths_.resize(std::size_t(cols_), kGridColWidth);
  col_alignments_.resize(std::size_t(cols_), Alignment::left);
  col_ = std::clamp(col_, 0, std::max(0, cols_ - 1));
  changed();
}

void Grid::set_row(int row) {
  row_ = std::clamp(row, 0, std::max(0, rows() - 1));
  changed();
}

void Grid::set_col(int col) {
  col_ = std::clamp(col, 0, std::max(0, cols_ - 1));
  changed();
}

const std::string& Grid::cell(int row, int col) const {
  if (row < 0 || row >= rows() || col < 0 || col >= cols_) return kEmpty;
  return cells_[std::size_t(row)][std::size_t(col)];
}

void Grid::set_cell(int row, int col, std::string text) {
  if (row < 0 || row >= rows() || col < 0 || col >= cols_) return;
  cells_[std::size_t(row)][std::size_t(col)] = std::move(text);
  changed();
}

int Grid::col_width(int col) const {
  return col >= 0 && col < cols_ ? col_widths_[std::size_t(col)] : 0;
}

void Grid::set_col_width(int col, int twips) {
  if (col >= 0 && col < cols_) col_widths_[std::size_t(col)] = twips;
  changed();
}

Alignment Grid::col_alignment(int col) const {
  return col >= 0 && col < cols_ ? col_alignments_[std::size_t(col)] : Alignment::left;
}

void Grid::set_col_alignment(int col, Alignment alignment) {
  if (col >= 0 && col < cols_) col_alignments_[std::size_t(col)] = alignment;
  changed();
}

int Grid::row_height(int row) const {
  return row >= 0 && row < rows() ? row_heights_[std::size_t(row)] : 0;
}

void Grid::set_row_height(int row, int twips) {
  if (row >= 0 && row < rows()) row_heights_[std::size_t(row)] = twips;
  changed();
}

void Grid::add_item(std::string_view tab_separated, int before) {
  std::vector<std::string> row(static_cast<std::size_t>(cols_));
  std::size_t col = 0;
  std::size_t start = 0;
  while (col < row.size()) {
    std::size_t tab = tab_separated.find('\t', start);
    // At the last text tab is npos, and the huge count npos - start makes substr take the rest.
    // With three columns, "a", a tab and "b" fill two cells and leave the third empty; texts
    // beyond the last column are dropped.
    row[col++] = std::string(tab_separated.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  auto at = before < 0 || before > rows() ? cells_.end() : cells_.begin() + before;
  // Taken before the insert, which can invalidate at, so that the new height lands beside its row.
  auto offset = at - cells_.begin();
  cells_.insert(at, std::move(row));
  row_heights_.insert(row_heights_.begin() + offset, kGridRowHeight);
  changed();
}

void Grid::remove_item(int row) {
  if (row < 0 || row >= rows()) return;
  cells_.erase(cells_.begin() + row);
  row_heights_.erase(row_heights_.begin() + row);
  row_ = std::clamp(row_, 0, std::max(0, rows() - 1));
  changed();
}

std::pair<int, int> Grid::cell_at(int x, int y) const {
  int r = -1;
  // Each row's span is half-open: with two rows of 240, y 240 is in row 1 and y 480 in none.
  for (int i = 0, top = 0; i < rows(); top += row_height(i), ++i) {
    if (y >= top && y < top + row_height(i)) r = i;
  }
  int c = -1;
  for (int i = 0, left = 0; i < cols_; left += col_width(i), ++i) {
    if (x >= left && x < left + col_width(i)) c = i;
  }
  return {r, c};
}

std::pair<int, int> Grid::cell_origin(int row, int col) const {
  int x = 0;
  for (int i = 0; i < col && i < cols_; ++i) x += col_width(i);
  int y = 0;
  for (int i = 0; i < row && i < rows(); ++i) y += row_height(i);
  return {x, y};
}

bool Grid::col_is_visible(int col) const {
  if (col < 0 || col >= cols_ || col < left_col_) return false;
  int left = 0;
  // From left column 0, with columns of 960 and a width of 2000, column 2 starts at 1920 and
  // shows; column 3, at 2880, does not.
  for (int i = std::max(left_col_, 0); i < col; ++i) left += col_width(i);
  return left < bounds().width;
}

void Grid::pointer_at(int x, int y) {
  std::tie(mouse_row_, mouse_col_) = cell_at(x, y);
}

void Grid::person_click(int x, int y) {
  pointer_at(x, y);
  // Row and column are judged apart, so a click on a heading above column 2 changes only the
  // column.
  if (mouse_row_ >= fixed_rows_) set_row(mouse_row_);
  if (mouse_col_ >= fixed_cols_) set_col(mouse_col_);
  changed();
  Control::person_click(x, y);
}

}  // namespace brenvox::forms
