#pragma once
// Runs print scripts into a PDF document. The drawing state (page counter,
// current page, font, gray, path) belongs to the document and is shared by a
// script and every file it includes.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pdf/document.h"

namespace brenvox::stampa {

class ScriptRunner {
 public:
  ScriptRunner(pdf::Document& doc, pdf::MessageSink messages = pdf::write_to_stderr)
      : doc_(doc), messages_(std::move(messages)) {}

  // Reads and runs one script file; a file that cannot be opened, or that is
  // no regular file (a FIFO would make the read wait for ever), draws
  // nothing. A file that is already being run (it includes itself, directly
  // or through others) is skipped, so includes cannot recurse without end.
  void run_script(std::string_view path);

 private:
  void run_line(std::string_view line);
  void new_page();

  pdf::Document& doc_;
  pdf::MessageSink messages_;
  int page_counter_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> running_;  // device, inode
};

}  // namespace brenvox::stampa
