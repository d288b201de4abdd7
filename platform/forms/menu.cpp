/*
 * Builds the menu tree, searches it and makes the texts that menus show. Each item owns its
 * children through unique pointers, so references from add and pointers from the searches stay
 * valid when siblings are added later. The searches go downward from the item they are called on
 * without testing that item itself, and give null when nothing matches.
 */
#include "platform/forms/menu.h"

#include "platform/forms/keys.h"

namespace brenvox::forms {

MenuItem::MenuItem(std::string name, std::string caption, Shortcut shortcut)
    : name_(std::move(name)), caption_(std::move(caption)), shortcut_(shortcut) {}

MenuItem& MenuItem::add(std::string name, std::string caption, Shortcut shortcut) {
  items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption), shortcut));
  return *items_.back();
}

MenuItem& MenuItem::add_separator() { return add({}, "-"); }

std::string without_mnemonic(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // A doubled marker yields one "&" and skips its partner, so "A&&B" gives "A&B"; a single one
      // is dropped, also at the end.
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

std::string shortcut_text(const Shortcut& shortcut) {
  std::string key;
  if (shortcut.key >= vk::kF1 && shortcut.key < vk::kF1 + 12) {
    key = "F" + std::to_string(shortcut.key - vk::kF1 + 1);
  } else if ((shortcut.key >= vk::kA && shortcut.key < vk::kA + 26) ||
             (shortcut.key >= vk::k0 && shortcut.key <= vk::k0 + 9)) {
    // The codes of digits and capital letters equal their ASCII characters, so the code itself is
    // the text.
    key = std::string(1, char(shortcut.key));
  } else if (shortcut.key == vk::kDelete) {
    key = "Canc";
  } else {
    return {};
  }
  std::string text;
  if (shortcut.shift & kCtrlMask) text += "Ctrl+";
  if (shortcut.shift & kAltMask) text += "Alt+";
  if (shortcut.shift & kShiftMask) text += "Maiusc+";
  return text + key;
}

std::string window_list_caption(int number, std::string_view caption) {
  std::string text = "&" + std::to_string(number) + " ";
  // Doubling keeps an "&" in the child's caption from acting as a mnemonic: 2 and "A&B" give "&2
  // A&&B".
  for (char c : caption) text += c == '&' ? std::string("&&") : std::string(1, c);
  return text;
}

std::string MenuItem::plain_caption() const { return without_mnemonic(caption_); }

MenuItem* MenuItem::find_shortcut(Shortcut shortcut) {
  if (shortcut.key == 0) return nullptr;
  for (auto& item : items_) {
    // A hidden or disabled item closes its whole branch, so shortcuts below it are not found
    // either.
    if (!item->visible() || !item->enabled()) continue;
    if (item->shortcut() == shortcut) return item.get();
    if (MenuItem* below = item->find_shortcut(shortcut)) return below;
  }
  return nullptr;
}

MenuItem* MenuItem::find(std::string_view name) {
  for (auto& item : items_) {
    if (item->name() == name) return item.get();
    if (MenuItem* below = item->find(name)) return below;
  }
  return nullptr;
}

MenuItem* MenuItem::find_path(const std::vector<std::string>& captions) {
  MenuItem* at = this;
  for (const std::string& caption : captions) {
    MenuItem* next = nullptr;
    for (auto& item : at->items_) {
      // Siblings that share a caption resolve to the last of them.
      if (item->plain_caption() == caption) next = item.get();
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace brenvox::forms
