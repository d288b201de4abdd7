// The list box model: items of Windows-1252 text, one selected item
// (ListIndex, -1 for none), the first visible item (TopIndex) and, in the
// check style, a tick per item. A sorted list keeps its items in order with
// letter case ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace brenvox::forms {

// Item height of the list boxes in twips (13 pixels).
inline constexpr int kListItemHeight = 195;

class ListBox : public Control {
 public:
  ListBox(Form& form, std::string name, int index = kNoIndex);

  void add_item(std::string text);
  void remove_item(int index);
  void clear();
  int list_count() const { return int(items_.size()); }
  // Empty for an index out of the list.
  const std::string& list(int index) const;

  int list_index() const { return list_index_; }
  // Selects the item (or none with -1) and keeps it in view; a change raises
  // Click, also when code makes it, as the system's lists do.
  void set_list_index(int index);
  int top_index() const { return top_index_; }
  void set_top_index(int index);
  // Whole items that fit in the box.
  int visible_rows() const;

  bool sorted() const { return sorted_; }
  void set_sorted(bool on) { sorted_ = on; }
  bool check_style() const { return check_style_; }
  void set_check_style(bool on) { check_style_ = on; }
  bool checked(int index) const;
  // Ticking by code raises nothing.
  void set_checked(int index, bool on);

  // A person's click at y (twips inside the box) selects the item there.
  void person_click(int x, int y) override;
  // A person ticks or unticks an item: raises ItemCheck.
  void person_tick(int item);
  int item_at(int y) const;

  std::function<void(int item)> on_item_check;

  // Changes whenever items are added or removed, so that a backend rebuilds
  // its copy only then.
  std::uint64_t items_revision() const { return items_revision_; }

 private:
  std::vector<std::string> items_;
  std::vector<bool> checked_;
  std::uint64_t items_revision_ = 0;
  int list_index_ = -1;
  int top_index_ = 0;
  bool sorted_ = false;
  bool check_style_ = false;
};

}  // namespace brenvox::forms
