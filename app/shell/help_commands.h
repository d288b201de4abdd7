// The help menu's commands. The help is a folder of HTML pages under the
// data folder ("\Help"): an index and one page per help topic that the
// windows name; the desktop opens them. The pages ship inside the program
// and are written into the folder when it lacks them. The help file
// setting (ShellContext::help_file) names the index; empty, no help is
// known and both commands say so.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/shell_context.h"

namespace tavrel::shell {

inline constexpr const char* kHelpFolder = "\\Help";
inline constexpr const char* kHelpIndex = "\\Help\\index.html";
inline constexpr const char* kNoHelpFile =
    "Impossibile visualizzare il sommario della Guida. A questo progetto non \xE8 associato un file della Guida.";

// Opens the index of the help folder.
void show_help_contents(ShellContext& context);
// Opens the active window's topic page, or the index without one.
void show_help_on_active_window(ShellContext& context);

// The help topic of a window, by its name; 0 for a window without one.
int help_topic(std::string_view window_name);
// The page of a topic: "argomento_80.html".
std::string help_topic_page(int topic);

// Writes the shipped pages that the help folder lacks; false with *error
// when the folder or a page cannot be written.
bool install_help_pages(const std::string& help_folder, std::string* error);

}  // namespace tavrel::shell
