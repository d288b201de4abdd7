// Golden files of the tests: a text the program makes, compared byte for
// byte with the one kept in the source tree. A difference fails the test
// and leaves the new text beside the build's test, to look at or to copy.
// Run the tests with TAVREL_UPDATE_GOLDENS=1 in the environment to write
// the new texts into the source tree instead, then review them with git.
#pragma once

#include <filesystem>
#include <string>

namespace tavrel::testing {

// Whether the run rewrites the golden files.
bool updating_goldens();

// The file's bytes; empty when it cannot be read.
std::string file_bytes(const std::filesystem::path& path);

// Compares `actual` with `golden`; a difference (or a missing golden file)
// fails the test and writes `actual` to `actual_path`, whose folders are
// made. While updating, `golden` is rewritten and the test passes.
void expect_golden(const std::string& actual, const std::filesystem::path& golden,
                   const std::filesystem::path& actual_path);

}  // namespace tavrel::testing
