// What the print tests read back from a site: a file's bytes, a script with
// the site's folder replaced by "<SITE>" so that it compares with a golden
// one, the PDF the real renderer makes of a script, and whether a PDF tool
// they check with is installed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "renderer/tests/support/run_program.h"

namespace tavrel::printing::testing {

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string script_with_site_placeholder(const std::string& path, const std::string& site_folder) {
  std::string text = file_bytes(path);
  for (std::size_t at; (at = text.find(site_folder)) != std::string::npos;) text.replace(at, site_folder.size(), "<SITE>");
  return text;
}

// Far more than a print or a tool needs, even under the sanitizers.
inline constexpr std::chrono::seconds kToolTimeLimit{60};

// The PDF that the renderer `stampa` makes of the script, with no viewer
// opened; a run that fails or takes too long fails the test.
inline std::string rendered_pdf(const std::string& stampa, const std::string& script) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const auto result = brenvox::testing::run_program({stampa, script}, kToolTimeLimit);
  EXPECT_FALSE(result.timed_out) << script;
  EXPECT_EQ(result.status, 0) << script << ": " << result.err;
  return script + ".pdf";
}

inline bool tool_missing(const char* name) {
  return brenvox::testing::run_program({"/bin/sh", "-c", std::string("command -v ") + name}).status != 0;
}

}  // namespace tavrel::printing::testing
