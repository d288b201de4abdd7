// The grid model: rows and columns of Windows-1252 cells, fixed rows and
// columns for headings, the current cell (Row, Col), column widths and
// alignments in twips, row heights.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace brenvox::forms {

inline constexpr int kGridRowHeight = 240;
inline constexpr int kGridColWidth = 960;

class Grid : public Control {
 public:
  Grid(Form& form, std::string name, int index = kNoIndex);

  int rows() const { return int(cells_.size()); }
  int cols() const { return cols_; }
  void set_rows(int rows);
  void set_cols(int cols);
  int fixed_rows() const { return fixed_rows_; }
  void set_fixed_rows(int n) { fixed_rows_ = n; changed(); }
  int fixed_cols() const { return fixed_cols_; }
  void set_fixed_cols(int n) { fixed_cols_ = n; changed(); }

  // The current cell; moving it clamps into the grid.
  int row() const { return row_; }
  int col() const { return col_; }
  void set_row(int row);
  void set_col(int col);
  const std::string& text() const { return cell(row_, col_); }
  void set_text(std::string text) { set_cell(row_, col_, std::move(text)); }
  // Empty outside the grid.
  const std::string& cell(int row, int col) const;
  void set_cell(int row, int col, std::string text);

  int col_width(int col) const;
  void set_col_width(int col, int twips);
  Alignment col_alignment(int col) const;
  void set_col_alignment(int col, Alignment alignment);
  int row_height(int row) const;
  void set_row_height(int row, int twips);

  // A row from tab-separated texts, at the end or before `before`.
  void add_item(std::string_view tab_separated, int before = -1);
  void remove_item(int row);

  // The cell under the pointer at the last mouse event.
  int mouse_row() const { return mouse_row_; }
  int mouse_col() const { return mouse_col_; }
  // A person's left click makes the cell there current.
  void person_click(int x, int y) override;
  // Every mouse event notes the cell under the pointer.
  void pointer_at(int x, int y) override;
  // The person scrolled the grid (the view calls it): raises Scroll.
  void scrolled() { raise(on_scroll); }
  // The column shown at the grid's left edge, as the view scrolled it
  // sideways (the view sets it before Scroll).
  int left_col() const { return left_col_; }
  void set_left_col(int col) { left_col_ = col; }
  // Whether the column is scrolled into view: not left of the left edge,
  // and starting inside the grid's width.
  bool col_is_visible(int col) const;
  std::function<void()> on_scroll;

  // The top-left corner of a cell in twips inside the grid, scrolling aside.
  std::pair<int, int> cell_origin(int row, int col) const;
  // The cell at (x, y) twips inside the grid, -1 when none.
  std::pair<int, int> cell_at(int x, int y) const;

 private:
  std::vector<std::vector<std::string>> cells_;
  int cols_ = 0;
  int fixed_rows_ = 1;
  int fixed_cols_ = 1;
  int row_ = 0;
  int col_ = 0;
  std::vector<int> col_widths_;
  std::vector<Alignment> col_alignments_;
  std::vector<int> row_heights_;
  int mouse_row_ = -1;
  int mouse_col_ = -1;
  int left_col_ = 0;
};

}  // namespace brenvox::forms
