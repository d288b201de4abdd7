// Menus on the screen: a menu model's items as a QMenu, rebuilt each time it
// opens so that enabled states, check marks and the window list are current.
#pragma once

#include <QMenu>

#include "platform/forms/menu.h"

namespace brenvox::forms {

class QtBackend;

// Fills the menu with the item's visible children; choosing one clicks it.
// A window-list item also lists the main window's open children.
void fill_menu(QMenu& menu, MenuItem& item, QtBackend& backend);

}  // namespace brenvox::forms
