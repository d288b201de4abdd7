// The lines of a print script that a test has written, read back from its
// file once it is closed, or split from a script's text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/printing/print_script.h"

namespace tavrel::printing::testing {

// Closes the script and reads its lines, each checked for its CR LF.
inline std::vector<std::string> written_lines(PrintScript& script) {
  EXPECT_TRUE(script.close());
  std::ifstream in(script.path(), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << bytes.substr(at);
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The CR LF lines of a script's text; a last line may lack its CR LF.
inline std::vector<std::string> written_lines(const std::string& script) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < script.size();) {
    std::size_t end = script.find("\r\n", at);
    if (end == std::string::npos) end = script.size();
    lines.push_back(script.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace tavrel::printing::testing
