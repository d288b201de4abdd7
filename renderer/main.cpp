// stampa SCRIPT: renders the print script into SCRIPT.pdf and opens it.
//
// The main program passes the script's path as the whole command line; a
// path with blanks that reaches us split into several arguments is joined
// again with single blanks. The exit status is 0 (the caller does not wait
// for it), or 2 with a usage line when no script is named, which would
// otherwise write a hidden ".pdf".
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
  brenvox::shell::DesktopOpener opener;
  brenvox::stampa::run_print_job(command_line, opener);
  return 0;
}
