/*
 * Keeps a list box's items, ticks, selection and scroll position in step as code or a person
 * changes them. Texts and ticks sit in two parallel vectors, so an insertion or removal changes
 * both at the same offset and then shifts the selection. A person's click is turned into an item
 * by item_at and ends in the same selection code that programs call. State is updated before
 * changed() and before events are raised.
 */
#include "platform/forms/list_box.h"

#include <algorithm>
#include <strings.h>

#include "platform/forms/application.h"

namespace brenvox::forms {

namespace {
const std::string kNoItem;

bool less_ignoring_case(const std::string& a, const std::string& b) {
  return ::strncasecmp(a.c_str(), b.c_str(), std::max(a.size(), b.size())) < 0;
}
}  // namespace

ListBox::ListBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::list_box, std::move(name), index) {}

void ListBox::add_item(std::string text) {
  auto at = items_.end();
  if (sorted_) at = std::upper_bound(items_.begin(), items_.end(), text, less_ignoring_case);
  // Taken before the insert, which invalidates the iterator; the ticks need the same offset. In a
  // sorted list an item equal to others goes after them.
  auto offset = at - items_.begin();
  items_.insert(at, std::move(text));
  ++items_revision_;
  checked_.insert(checked_.begin() + offset, false);
  // With item 1 selected, an insertion at offset 1 moves the selection to 2, so the same text
  // stays selected without a Click.
  if (list_index_ >= offset && list_index_ >= 0) ++list_index_;
  changed();
}

void ListBox::remove_item(int index) {
  if (index < 0 || index >= list_count()) return;
  items_.erase(items_.begin() + index);
  ++items_revision_;
  checked_.erase(checked_.begin() + index);
  if (list_index_ == index) list_index_ = -1;
  else if (list_index_ > index) --list_index_;
  top_index_ = std::clamp(top_index_, 0, std::max(0, list_count() - 1));
  changed();
}

void ListBox::clear() {
  items_.clear();
  ++items_revision_;
  checked_.clear();
  list_index_ = -1;
  top_index_ = 0;
  changed();
}

const std::string& ListBox::list(int index) const {
  return index >= 0 && index < list_count() ? items_[std::size_t(index)] : kNoItem;
}

void ListBox::set_list_index(int index) {
  if (index < -1 || index >= list_count()) return;
  const bool moved = index != list_index_;
  list_index_ = index;
  if (index >= 0) {
    // A box lower than one row counts as one. With 5 rows and top 0, index 7 gives top 3, showing
    // items 3 to 7.
    int rows = std::max(1, visible_rows());
    if (index < top_index_) top_index_ = index;
    else if (index >= top_index_ + rows) top_index_ = index - rows + 1;
  }
  changed();
  if (moved) raise(on_click);
}

void ListBox::set_top_index(int index) {
  top_index_ = std::clamp(index, 0, std::max(0, list_count() - 1));
  changed();
}

int ListBox::visible_rows() const { return bounds().height / kListItemHeight; }

bool ListBox::checked(int index) const {
  return index >= 0 && index < list_count() && checked_[std::size_t(index)];
}

void ListBox::set_checked(int index, bool on) {
  if (index < 0 || index >= list_count()) return;
  checked_[std::size_t(index)] = on;
  changed();
}

void ListBox::person_tick(int item) {
  if (item < 0 || item >= list_count()) return;
  checked_[std::size_t(item)] = !checked_[std::size_t(item)];
  changed();
  if (on_item_check && !form().app().ended()) on_item_check(item);
}

int ListBox::item_at(int y) const {
  int item = top_index_ + y / kListItemHeight;
  // Negative y needs its own test because division truncates toward zero: -100 / 195 is 0 and
  // would name the top item.
  return y >= 0 && item < list_count() ? item : -1;
}

void ListBox::person_click(int, int y) {
  int item = item_at(y);
  if (item < 0) return;
  if (check_style_) person_tick(item);
  // set_list_index raises Click only on a change, so a click on the selected item raises it here.
  if (item == list_index_) raise(on_click);
  else set_list_index(item);
}

}  // namespace brenvox::forms
