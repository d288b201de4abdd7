// stampa SCRIPT: renders the print script into SCRIPT.pdf and opens it.
//
// The main program passes the script's path as the whole command line; a
// path with blanks that reaches us split into several arguments is joined
// again with single blanks. The exit status is always 0: the caller does not
// wait for it.
#include <string>

#include "platform/shell/open_document.h"
#include "renderer/print_job.h"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  brenvox::shell::DesktopOpener opener;
  brenvox::stampa::run_print_job(command_line, opener);
  return 0;
}
