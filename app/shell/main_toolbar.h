// The main window's toolbar tbToolBar: its 36 items in order (key, picture
// number and tooltip, word for word), built from one table, and the image
// list imlIcons whose numbers the items name. The data forms address the
// items by number (app/forms/main_window_bars.h), the dispatcher by key.
#pragma once

#include <span>
#include <string_view>

#include "platform/forms/bars.h"
#include "platform/forms/image_list.h"

namespace tavrel::shell {

struct MainToolbarItem {
  std::string_view key;  // empty for a separator
  int image = 0;
  std::string_view tooltip;
};

// The items by number from 1 (element 0 is item 1).
std::span<const MainToolbarItem> main_toolbar_items();

// Fills `bar` with the items and gives it `images`, which must outlive it.
void build_main_toolbar(brenvox::forms::Toolbar& bar, brenvox::forms::ImageList& images);

// The items the main window disables at load: the record commands 1 to 30,
// Param (33) and Duplica (36); the change of work area (31) stays on.
bool disabled_at_load(int item);

}  // namespace tavrel::shell
