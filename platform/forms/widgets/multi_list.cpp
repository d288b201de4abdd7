/*
 * Makes several list boxes and a scroll bar act as one table. create() binds the boxes, and
 * update() then takes one source, a box or the bar, and copies its selection and top row to the
 * other columns. Changes to rows or scrolling end in adjust_scroll_bar(), which sets the bar from
 * column 0. With no box bound, the calls do nothing or return empty values.
 */
#include "platform/forms/widgets/multi_list.h"

namespace brenvox::forms {

void MultiList::create(Form& form, std::string_view list_name, ScrollBar& bar) {
  columns_.clear();
  for (int i = 0;; ++i) {
    // The cast gives null for a missing control and for one that is not a list box, so either ends
    // the search: members 0, 1 and 3 give two columns.
    auto* box = dynamic_cast<ListBox*>(form.find(list_name, i));
    if (!box) break;
    columns_.push_back(box);
  }
  bar_ = &bar;
  resize();
  // Index 0 makes the first box the source; without an index the bar's value would be pushed into
  // the boxes.
  update(0);
}

void MultiList::resize() {
  if (columns_.empty() || !bar_) return;
  const Rect last = columns_.back()->bounds();
  // The bar lies inside the last box: with a right edge at 3000 its left is 3000 - 255 - 50 =
  // 2695.
  bar_->move({last.right() - kScrollBarWidth - kScrollBarInset, last.top, kScrollBarWidth, last.height});
  adjust_scroll_bar();
}

int MultiList::visible_rows() const { return columns_.empty() ? 0 : columns_[0]->visible_rows(); }

void MultiList::adjust_scroll_bar() {
  if (columns_.empty() || !bar_) return;
  const int rows = visible_rows();
  const int count = list_count();
  if (rows >= count) {
    bar_->set_visible(false);
    return;
  }
  bar_->set_visible(true);
  // The range ends where the last item reaches the bottom line: 25 items with 10 visible give 0 to
  // 15.
  bar_->set_range(0, count - rows, 1, rows);
  // A bar already in step is not written again, so a Change event that leads back here through
  // update() finds nothing left to do.
  if (bar_->value() != columns_[0]->top_index()) bar_->set_value(columns_[0]->top_index());
}

void MultiList::update(std::optional<int> index) {
  if (columns_.empty()) return;
  ListBox* source = columns_[0];
  if (!index) {
    // The bar moves column 0 first, and column 0 then serves as the source for the others. An
    // index out of range also falls back to column 0, but leaves the bar's value unread.
    if (bar_) columns_[0]->set_top_index(bar_->value());
  } else if (*index >= 0 && *index < columns()) {
    source = columns_[std::size_t(*index)];
  }
  const int selected = source->list_index();
  const int top = source->top_index();
  for (ListBox* column : columns_) {
    // The selection goes before the top row, so if selecting scrolls a box, the next line puts it
    // back.
    if (column->list_index() != selected) column->set_list_index(selected);
    if (column->top_index() != top) column->set_top_index(top);
  }
  adjust_scroll_bar();
}

void MultiList::add_item(std::string first, const std::vector<std::string>& others) {
  if (columns_.empty()) return;
  columns_[0]->add_item(std::move(first));
  // others[k] belongs to column k + 1, and texts past the last column are dropped.
  for (std::size_t k = 0; k < others.size() && k + 1 < columns_.size(); ++k) {
    columns_[k + 1]->add_item(others[k]);
  }
  adjust_scroll_bar();
}

void MultiList::remove_item(int row) {
  for (ListBox* column : columns_) column->remove_item(row);
  adjust_scroll_bar();
}

void MultiList::clear() {
  for (ListBox* column : columns_) column->clear();
  adjust_scroll_bar();
}

int MultiList::list_count() const { return columns_.empty() ? 0 : columns_[0]->list_count(); }
int MultiList::list_index() const { return columns_.empty() ? -1 : columns_[0]->list_index(); }

void MultiList::set_list_index(int row) {
  for (ListBox* column : columns_) {
    if (column->list_index() != row) column->set_list_index(row);
  }
}

int MultiList::top_index() const { return columns_.empty() ? 0 : columns_[0]->top_index(); }

void MultiList::set_top_index(int row) {
  for (ListBox* column : columns_) column->set_top_index(row);
  adjust_scroll_bar();
}

std::string MultiList::list(int row, std::optional<int> column) const {
  if (column) {
    if (*column < 0 || *column >= columns()) return {};
    return columns_[std::size_t(*column)]->list(row);
  }
  std::string joined;
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    if (k) joined += '\t';
    joined += columns_[k]->list(row);
  }
  return joined;
}

std::string MultiList::text(int column) const {
  const int row = list_index();
  return row < 0 ? std::string() : list(row, column);
}

}  // namespace brenvox::forms
