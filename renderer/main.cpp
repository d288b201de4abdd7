// stampa SCRIPT: renders the print script into SCRIPT.pdf and opens it.
// stampa --batch LIST: renders each script that the file LIST names, one a
// line, into its own PDF, opens none, and reports each script's outcome on
// the standard output (see batch.h).
//
// The main program passes the script's path as the whole command line; a
// path with blanks that reaches us split into several arguments is joined
// again with single blanks. The exit status is 0 (the caller does not wait
// for it), or 2 with a usage line when no script is named, which would
// otherwise write a hidden ".pdf", or 1 with an error when the name is
// there but is no regular file (a FIFO, a folder, a device), whose PDF
// would be an empty one. A batch ends with 0 when every PDF was written,
// else 1.
#include <malloc.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shell/open_document.h"
#include "renderer/batch.h"
#include "renderer/print_job.h"
#include "renderer/script_path.h"

namespace {

constexpr const char* kUsage =
    "usage: stampa SCRIPT\n"
    "       stampa --batch LIST\n"
    "Renders the print script SCRIPT into SCRIPT.pdf beside it and opens it; with --batch,\n"
    "each script that the file LIST names, one a line, without opening them.\n";

std::string joined(int first, int argc, char** argv) {
  std::string text;
  for (int i = first; i < argc; ++i) {
    if (i > first) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Each compressed stream of a PDF takes and frees a few hundred kilobytes
  // of compressor state; handing that back to the system after every
  // stream, and faulting it in again for the next, costs more than drawing.
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);

  if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) {
    const std::string list = joined(2, argc, argv);
    if (brenvox::stampa::without_trailing_space(list).empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return brenvox::stampa::run_batch(std::string(brenvox::stampa::without_trailing_space(list)), stdout,
                                      brenvox::pdf::write_to_stderr)
               ? 0
               : 1;
  }

  const std::string command_line = joined(1, argc, argv);
  if (brenvox::stampa::without_trailing_space(command_line).empty()) {
    std::fputs(kUsage, stderr);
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
