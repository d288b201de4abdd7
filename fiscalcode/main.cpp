// nerbal: Italian fiscal codes. With a command line it computes one code for
// the caller and hands it over on the clipboard; without one it is the
// windowed program.
#include <cstdio>
#include <string>

#include "fiscalcode/command_line.h"
#include "fiscalcode/resources.h"
#include "fiscalcode/table_files.h"
#include "platform/clipboard/clipboard.h"
#include "platform/msgbox/message_box.h"
#include "platform/msgbox/terminal_text.h"

int main(int argc, char** argv) {
  using namespace brenvox;
  using namespace brenvox::nerbal;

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

  if (command_line.empty()) {
    std::fputs("nerbal: the windowed mode is not available in this build\n", stderr);
    return 2;
  }

  auto clipboard = make_headless_clipboard();
  HeadlessMessageBoxes boxes;
  bool handed_over = CommandLineCode(command_line, files, *clipboard, boxes);
  files.DeleteTableFile();
  if (!handed_over) {
    std::fputs("nerbal: the code could not be put on the clipboard\n", stderr);
    return 1;
  }
  return 0;
}
