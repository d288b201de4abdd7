// The main window's menu bar: the items of every menu with their captions,
// shortcuts and states, the window list, and the command each runs (open a
// data window, lay out a job of the request mask, the file acquisition,
// the record commands, help, window arrangement, printer set-up, exit and
// the about box).
#pragma once

#include "app/shell/record_commands.h"
#include "app/shell/shell_context.h"
#include "platform/forms/form.h"

namespace tavrel::shell {

// Builds the menu bar of `main_window`; `commands` must outlive it.
void build_main_menu(brenvox::forms::Form& main_window, ShellContext& context, RecordCommands& commands);

}  // namespace tavrel::shell
