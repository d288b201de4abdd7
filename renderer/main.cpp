// stampa SCRIPT: renders the print script into SCRIPT.pdf and opens it.
//
// The main program passes the script's path as the whole command line; a
// path with blanks that reaches us split into several arguments is joined
// again with single blanks. The exit status is 0 (the caller does not wait
// for it), or 2 with a usage line when no script is named, which would
// otherwise write a hidden ".pdf", or 1 with an error when the name is
// there but is no regular file (a FIFO, a folder, a device), whose PDF
// would be an empty one.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/shell/open_document.h"
#include "renderer/print_job.h"
#include "renderer/script_path.h"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  if (brenvox::stampa::without_trailing_space(command_line).empty()) {
    std::fputs("usage: stampa SCRIPT\nRenders the print script SCRIPT into SCRIPT.pdf beside it.\n",
               stderr);
    return 2;
  }
  // A missing script still gives its empty PDF, as the caller expects one.
  const auto script = brenvox::stampa::script_path(command_line);
  struct stat st {};
  if (script && ::stat(script->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "stampa: %s is not a regular file, no PDF written\n", script->c_str());
    return 1;
  }
  brenvox::shell::DesktopOpener opener;
  brenvox::stampa::run_print_job(command_line, opener);
  return 0;
}
