#pragma once
// Runs print scripts into a PDF document. The drawing state (page counter,
// current page, font, gray, path) belongs to the document and is shared by a
// script and every file it includes.
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/pdf/document.h"

namespace brenvox::stampa {

class ScriptRunner {
 public:
  ScriptRunner(pdf::Document& doc, pdf::MessageSink messages = pdf::write_to_stderr)
      : doc_(doc), messages_(std::move(messages)) {}

  // Reads and runs one script file; a file that cannot be opened draws
  // nothing. A file that is already being run (it includes itself, directly
  // or through others) is skipped, so includes cannot recurse without end.
  void run_script(std::string_view path);

 private:
  void run_line(std::string_view line);
  void new_page();

  pdf::Document& doc_;
  pdf::MessageSink messages_;
  int page_counter_ = 0;
  std::vector<std::pair<dev_t, ino_t>> running_;
};

}  // namespace brenvox::stampa
