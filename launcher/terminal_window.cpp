// The terminal rendering of the download center.
#include "launcher/terminal_window.h"

#include "platform/msgbox/terminal_text.h"

namespace brenvox::gavrotti {
namespace {

// Runs the download center as a dialogue: print the view, wait for one line of input, turn it into
// a press of the button in view, and repeat until the center has ended. terminal_repaint() wraps
// the same show(), so a center that repaints before blocking work gets its message out at once.
void show(const DownloadCenterView& view, std::FILE* out) {
  const std::string* message = view.label1_visible   ? &view.label1
                               : view.label2_visible ? &view.label2
                                                     : &view.label3;
  std::fprintf(out, "%s\n%s\n", cp1252_to_utf8(view.caption).c_str(),
               cp1252_to_utf8(*message).c_str());
  for (const ButtonView* button : {&view.command1, &view.command2})
    if (button->visible) std::fprintf(out, "[%s]\n", cp1252_to_utf8(button->caption).c_str());
  // A buffered stream would otherwise hold the message back while the launcher waits or downloads.
  std::fflush(out);
}

}  // namespace

std::function<void(const DownloadCenterView&)> terminal_repaint(std::FILE* out) {
  return [out](const DownloadCenterView& view) { show(view, out); };
}

void run_on_terminal(DownloadCenter& center, std::string_view command_line, std::FILE* out,
                     std::FILE* in) {
  center.activate(command_line);
  while (!center.ended()) {
    show(center.view(), out);
    int c;
    do {
      c = std::fgetc(in);
    } while (c != EOF && c != '\n');
    // A last line without a newline also ends in EOF, so it closes the window and presses nothing.
    if (c == EOF) {
      center.close();
    } else if (center.view().command1.visible) {
      center.click_command1();
    } else {
      center.click_command2();
    }
  }
}

}  // namespace brenvox::gavrotti
