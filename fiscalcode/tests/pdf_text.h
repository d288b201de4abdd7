// Reading a printed PDF back as text with pdftotext (poppler-utils).
#pragma once

#include <cstdio>
#include <string>

namespace brenvox::nerbal::testing {

// The text of the PDF file in layout order; empty when it cannot be read.
inline std::string pdf_text(const std::string& path) {
  std::string command = "pdftotext -layout '" + path + "' -";
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

}  // namespace brenvox::nerbal::testing
