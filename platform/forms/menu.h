// Menus: a tree of items with "&" captions, shortcuts, check marks and
// separators. A form's menu bar is the root's children; a hidden top item
// serves as a pop-up menu. An item marked as the window list shows the open
// children of the main window after its own items.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brenvox::forms {

// A caption without its "&" markers ("&&" is one "&"), as menus, labels
// and buttons show it.
std::string without_mnemonic(std::string_view caption);

struct Shortcut {
  int key = 0;    // virtual-key code, 0 for none
  int shift = 0;  // shift masks
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// How a menu shows a shortcut beside its caption: "F3", "Ctrl+P"; empty
// for none.
std::string shortcut_text(const Shortcut& shortcut);
// A window list's entry: the child's number, its mnemonic, then its caption.
std::string window_list_caption(int number, std::string_view caption);

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, Shortcut shortcut = {});
  MenuItem& add(std::string name, std::string caption, Shortcut shortcut = {});
  MenuItem& add_separator();

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption) { caption_ = std::move(caption); }
  // The caption without "&" markers ("&&" is one "&").
  std::string plain_caption() const;
  bool separator() const { return caption_ == "-"; }
  const Shortcut& shortcut() const { return shortcut_; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }
  bool visible() const { return visible_; }
  void set_visible(bool on) { visible_ = on; }
  bool checked() const { return checked_; }
  void set_checked(bool on) { checked_ = on; }
  bool window_list() const { return window_list_; }
  void set_window_list(bool on) { window_list_ = on; }

  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
  // The enabled, visible item below this one with that shortcut.
  MenuItem* find_shortcut(Shortcut shortcut);
  // An item by its name anywhere below this one.
  MenuItem* find(std::string_view name);
  // An item by plain captions from here down, as a person opens menus.
  MenuItem* find_path(const std::vector<std::string>& captions);

  std::function<void()> on_click;

 private:
  std::string name_;
  std::string caption_;
  Shortcut shortcut_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool window_list_ = false;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace brenvox::forms
