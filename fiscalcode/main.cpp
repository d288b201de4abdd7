// nerbal: Italian fiscal codes. With a command line it computes one code for
// the caller and hands it over on the clipboard; without one it is the
// windowed program.
#include <sys/stat.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fiscalcode/command_line.h"
#include "fiscalcode/resources.h"
#include "fiscalcode/table_files.h"
#include "fiscalcode/windows/program.h"
#include "platform/clipboard/clipboard.h"
#include "platform/forms/desktop_services.h"
#include "platform/forms/qt/desktop_session.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_services.h"
#include "platform/msgbox/message_box.h"
#include "platform/msgbox/terminal_text.h"

namespace {

using namespace brenvox;
using namespace brenvox::nerbal;

// The archive is the user's own: "$XDG_DATA_HOME/brenvox/nerbal" (else
// ~/.local/share), made private to the user. The program's folder is shared
// by every user of the machine and not theirs to write.
std::string archive_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base = data && *data ? data : std::string(home ? home : ".") + "/.local/share";
  std::string folder = base + "/brenvox/nerbal";
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  return folder;
}

int run_windows(int argc, char** argv, TableFiles& files) {
  if (!forms::desktop_reachable()) {
    std::fputs("nerbal: there is no desktop to show the window on\n", stderr);
    return 2;
  }
  QApplication qt(argc, argv);
  forms::QtMessageBoxes boxes;
  forms::QtInputBoxes input;
  forms::QtFileDialogs dialogs;
  forms::QtClipboard clipboard;
  forms::IniSettings settings;
  forms::SpawnStarter starter;
  shell::DesktopOpener opener;
  forms::PdfPrinters printers(opener);
  forms::SystemClock clock;
  forms::Services services{&boxes, &input, &dialogs, &clipboard, &settings, &starter, &opener, &printers, &clock};
  NerbalWindows program(services, files, archive_folder());
  forms::QtBackend backend(program.app());
  program.start();
  int status = backend.run();
  program.remove_temporary_files();
  return status;
}

// The code goes to the file clipboard and, on a desktop, to the desktop's
// clipboard too, whose keeper holds it after the program ends; there the
// messages are the desktop's boxes.
bool run_command_line(int argc, char** argv, const std::string& command_line, TableFiles& files) {
  auto file_clipboard = make_headless_clipboard();
  if (!forms::desktop_reachable()) {
    HeadlessMessageBoxes boxes;
    return CommandLineCode(command_line, files, *file_clipboard, boxes);
  }
  QApplication qt(argc, argv);
  forms::QtMessageBoxes boxes;
  forms::QtClipboard desktop_clipboard;
  ClipboardPair clipboard(*file_clipboard, desktop_clipboard);
  return CommandLineCode(command_line, files, clipboard, boxes);
}

}  // namespace

int main(int argc, char** argv) {
  // The caller hands over one text; a shell may have cut it at blanks. Typed
  // at a UTF-8 terminal, it arrives in UTF-8.
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  const std::string command_line = terminal_input_to_cp1252(joined);

  TableFiles files;  // removes the table file and its folder on every return
  files.ExtractResource(kTableFileName, kMunicipalityTableResource);

  if (command_line.empty()) return run_windows(argc, argv, files);
  const bool handed_over = run_command_line(argc, argv, command_line, files);
  files.DeleteTableFile();
  if (!handed_over) {
    std::fputs("nerbal: the code could not be put on the clipboard\n", stderr);
    return 1;
  }
  return 0;
}
