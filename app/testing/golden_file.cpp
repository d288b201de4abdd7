// Golden files (see golden_file.h).
#include "app/testing/golden_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace tavrel::testing {

namespace fs = std::filesystem;

namespace {

// Checks a test's text against its golden file: both sides are read and written in binary, so line
// ends count, and a mismatch is a non-fatal failure that lets the test go on.
void write(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

}  // namespace

// Only the exact value "1" turns updating on; "true" or an empty value still compares.
bool updating_goldens() {
  const char* value = std::getenv("TAVREL_UPDATE_GOLDENS");
  return value != nullptr && std::string_view(value) == "1";
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void expect_golden(const std::string& actual, const fs::path& golden, const fs::path& actual_path) {
  if (updating_goldens()) {
    // A golden file that already matches is not touched, so its modification time stays.
    if (!fs::exists(golden) || file_bytes(golden) != actual) write(golden, actual);
    return;
  }
  // A missing file reads as empty, so without the existence test an empty text would match it.
  if (fs::exists(golden) && file_bytes(golden) == actual) return;
  write(actual_path, actual);
  ADD_FAILURE() << (fs::exists(golden) ? "the text differs from " : "there is no golden file ") << golden
                << "; the new text is in " << actual_path << " (TAVREL_UPDATE_GOLDENS=1 rewrites the golden file)";
}

}  // namespace tavrel::testing
