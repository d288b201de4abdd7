// The main window's menu bar, built from the menu table (see main_menu.h).
#include "app/shell/main_menu.h"

#include <functional>

#include "app/shell/about_box.h"
#include "app/shell/help_commands.h"
#include "app/shell/main_menu_table.h"
#include "app/shell/window_opening.h"
#include "platform/forms/application.h"

namespace tavrel::shell {

namespace {

using brenvox::forms::Arrange;
using brenvox::forms::Form;

// What choosing an item runs; nothing for the items without a command.
std::function<void()> command_of(const MenuCommand& command, Form& main_window, ShellContext& context,
                                 RecordCommands& commands) {
  // The closures below outlive this call. Capturing this reference by reference binds them to the
  // application behind context.app, not to the local name, so they stay valid as long as the
  // captured application, main window, context and record commands exist.
  brenvox::forms::Application& app = context.app;
  // There is no default, so a compiler that warns about unhandled enumerators can point at a
  // MenuAction added without a case here.
  switch (command.action) {
    case MenuAction::none: return {};
    case MenuAction::open_window:
      // The command is captured by value, so the closure keeps its own window name and flag. The
      // name is a view of a string literal in the table, which lives as long as the program.
      return [&context, command] { open_data_window(context, command.window, command.flag); };
    case MenuAction::request_job:
      return [&context, command] { start_request_job(context, command.number, command.flag); };
    case MenuAction::keyword_job: return [&context, command] { start_keyword_job(context, command.number); };
    case MenuAction::file_acquisition:
      return [&context, command] { start_file_acquisition(context, command.number); };
    case MenuAction::record_new: return [&commands] { commands.New(); };
    case MenuAction::record_search: return [&commands] { commands.Ricerca(); };
    case MenuAction::record_save: return [&commands] { commands.Salva(); };
    // Nothing is set on the dialog before and nothing is read after.
    case MenuAction::printer_setup: return [&app] { app.services().dialogs->printer_setup(); };
    // The main window's own unload saves its position and ends the program.
    case MenuAction::exit: return [&app, &main_window] { app.unload(main_window); };
    case MenuAction::help_contents: return [&context] { show_help_contents(context); };
    case MenuAction::help_on_window: return [&context] { show_help_on_active_window(context); };
    case MenuAction::cascade: return [&app] { app.arrange(Arrange::cascade); };
    case MenuAction::tile_horizontally: return [&app] { app.arrange(Arrange::tile_horizontal); };
    case MenuAction::tile_vertically: return [&app] { app.arrange(Arrange::tile_vertical); };
    case MenuAction::about_box: return [&context] { show_about_box(context); };
  }
  // Reached only for a value without a case above; the item then gets an empty function, as with
  // MenuAction::none.
  return {};
}

}  // namespace

void build_main_menu(Form& main_window, ShellContext& context, RecordCommands& commands) {
  brenvox::forms::MenuItem& bar = main_window.menu();
  for (const MenuDefinition& definition : main_menu_table()) {
    brenvox::forms::MenuItem& menu = bar.add(std::string(definition.name), std::string(definition.caption));
    menu.set_window_list(definition.window_list);
    for (const MenuEntry& entry : definition.items) {
      brenvox::forms::MenuItem& item =
          menu.add(std::string(entry.name), std::string(entry.caption), entry.shortcut);
      item.set_enabled(entry.enabled);
      item.set_visible(entry.visible);
      // For "mnuGiri" the table holds {open_window, "Giri", 0, true}, so a click calls
      // open_data_window(context, "Giri", true). A separator's default command gives an empty
      // on_click.
      item.on_click = command_of(entry.command, main_window, context, commands);
    }
  }
}

}  // namespace tavrel::shell
