/*
 * Builds QMenu entries from a menu model, with handlers that act on the model and then call
 * after_input().
 */
#include "platform/forms/qt/qt_menus.h"

#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

void fill_menu(QMenu& menu, MenuItem& item, QtBackend& backend) {
  menu.clear();
  for (const auto& child : item.items()) {
    if (!child->visible()) continue;
    if (child->separator()) {
      menu.addSeparator();
      continue;
    }
    MenuItem* target = child.get();
    // A submenu starts empty and is filled each time it is about to show, one level at a time. The
    // handlers hold bare pointers to the model's items, which must outlive the menu.
    if (!target->items().empty()) {
      QMenu* sub = menu.addMenu(to_qstring(target->caption()));
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target, &backend] { fill_menu(*sub, *target, backend); });
      continue;
    }
    // After a tab the menu shows the shortcut in its own column.
    const std::string shortcut = shortcut_text(target->shortcut());
    QAction* action = menu.addAction(to_qstring(shortcut.empty() ? target->caption()
                                                                 : target->caption() + "\t" + shortcut));
    action->setEnabled(target->enabled());
    // Checkable only while checked, so an unchecked item shows no empty box.
    action->setCheckable(target->checked());
    action->setChecked(target->checked());
    QObject::connect(action, &QAction::triggered, &menu, [&backend, target] {
      backend.app().click_menu(*target);
      backend.after_input();
    });
  }
  if (!item.window_list()) return;
  Application& app = backend.app();
  const auto children = app.children();
  if (!children.empty()) menu.addSeparator();
  // Numbers start at 1 and follow the order of app.children(). An entry keeps a bare pointer to
  // its form, so it must not be chosen once that form is gone.
  int number = 0;
  for (Form* child : children) {
    QAction* action = menu.addAction(to_qstring(window_list_caption(++number, child->caption())));
    action->setCheckable(true);
    action->setChecked(child == app.active_child());
    QObject::connect(action, &QAction::triggered, &menu, [&backend, child] {
      backend.app().choose_window(*child);
      backend.after_input();
    });
  }
}

}  // namespace brenvox::forms
