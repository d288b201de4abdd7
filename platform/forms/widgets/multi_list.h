// Several list boxes of a control array and one vertical scroll bar kept in
// step as one list with several columns: row i is item i of every box, and
// the selected row and the first visible row are the same in all of them.
// Column 0 answers for the whole list. The form calls update() from each
// box's Click, MouseDown and MouseMove (with the box's index) and from the
// scroll bar's Change and Scroll (without).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/list_box.h"

namespace brenvox::forms {

class MultiList {
 public:
  // Binds the array's members 0, 1, 2 ... up to the first missing index.
  void create(Form& form, std::string_view list_name, ScrollBar& bar);
  // Puts the scroll bar over the right edge of the last box and adjusts it.
  void resize();
  void update(std::optional<int> index = std::nullopt);

  // The row: column 0's text and the others' in order.
  void add_item(std::string first, const std::vector<std::string>& others = {});
  void remove_item(int row);
  void clear();

  int list_count() const;
  int list_index() const;
  void set_list_index(int row);
  int top_index() const;
  void set_top_index(int row);
  // One column's text of the row; without a column, every column's joined by tabs.
  std::string list(int row, std::optional<int> column = std::nullopt) const;
  // The column's text in the selected row; empty with none selected.
  std::string text(int column) const;
  int visible_rows() const;
  int columns() const { return int(columns_.size()); }

 private:
  void adjust_scroll_bar();
  std::vector<ListBox*> columns_;
  ScrollBar* bar_ = nullptr;
};

// Width of the scroll bar and its inset from the last box's right edge, twips.
inline constexpr int kScrollBarWidth = 255;
inline constexpr int kScrollBarInset = 50;

}  // namespace brenvox::forms
