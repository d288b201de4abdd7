// Shows the download center on a terminal, for builds without the forms
// platform: the message in view, then the button in view. A line on the
// input presses that button; the end of the input is the close box.
#pragma once

#include <cstdio>
#include <string_view>

#include "launcher/download_center.h"

namespace brenvox::gavrotti {

// The repaint service that writes the view on out.
std::function<void(const DownloadCenterView&)> terminal_repaint(std::FILE* out);

// Activates the window and drives it until the launcher ends.
void run_on_terminal(DownloadCenter& center, std::string_view command_line, std::FILE* out,
                     std::FILE* in);

}  // namespace brenvox::gavrotti
