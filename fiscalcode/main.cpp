// nerbal: Italian fiscal codes. With a command line it computes one code for
// the caller and hands it over on the clipboard; without one it is the
// windowed program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "fiscalcode/command_line.h"
#include "fiscalcode/resources.h"
#include "fiscalcode/table_files.h"
#include "fiscalcode/windows/program.h"
#include "platform/clipboard/clipboard.h"
#include "platform/forms/desktop_services.h"
#include "platform/forms/qt/clipboard_keeper.h"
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

// How long a code put on the desktop's clipboard is served after the
// windows have gone, for a desktop without a clipboard manager.
constexpr std::chrono::minutes kClipboardKeepLimit{10};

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
  // A code copied from the windows stays for the program it is pasted into.
  forms::keep_clipboard_until_taken(kClipboardKeepLimit);
  return status;
}

// The code goes to the file clipboard and, on a desktop, to the desktop's
// clipboard too; there the messages are the desktop's boxes. Answers
// whether the code was handed over. In a child that outlives the caller's
// wait, `computed` is told so and the code is then served on; without it
// the code lasts as long as this process, as the caller waits for its end.
bool compute_on_desktop(int argc, char** argv, const std::string& command_line, TableFiles& files,
                        const std::function<void(bool)>& computed = {}) {
  auto file_clipboard = make_headless_clipboard();
  QApplication qt(argc, argv);
  forms::QtMessageBoxes boxes;
  forms::QtClipboard desktop_clipboard;
  ClipboardPair clipboard(*file_clipboard, desktop_clipboard);
  const bool handed_over = CommandLineCode(command_line, files, clipboard, boxes);
  files.DeleteTableFile();
  if (!computed) return handed_over;
  computed(handed_over);
  forms::keep_clipboard_until_taken(kClipboardKeepLimit);
  return handed_over;
}

// A keeper that outlives its caller must not hold the caller's pipes open:
// a caller reading our output to its end would wait for the keeper too.
void let_go_of_standard_streams() {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, stream);
  ::close(null);
}

// The work is done in a child that outlives this process: this one ends
// once the child has handed the code over (or shown why not). Without a
// child it is done here, and the code lasts as long as this process.
bool run_command_line(int argc, char** argv, const std::string& command_line, TableFiles& files) {
  if (!forms::desktop_reachable()) {
    auto file_clipboard = make_headless_clipboard();
    HeadlessMessageBoxes boxes;
    return CommandLineCode(command_line, files, *file_clipboard, boxes);
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return compute_on_desktop(argc, argv, command_line, files);
  const pid_t keeper = ::fork();
  if (keeper < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return compute_on_desktop(argc, argv, command_line, files);
  }
  if (keeper == 0) {
    ::close(report[0]);
    compute_on_desktop(argc, argv, command_line, files, [&](bool handed_over) {
      const char answer = handed_over ? '1' : '0';
      while (::write(report[1], &answer, 1) < 0 && errno == EINTR) {
      }
      ::close(report[1]);
      std::fflush(nullptr);
      let_go_of_standard_streams();
    });
    // This process's part ends here; the parent answers the caller.
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(report[1]);
  char answer = '0';
  ssize_t got = 0;
  while ((got = ::read(report[0], &answer, 1)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return got == 1 && answer == '1';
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
