// Stand-ins for the site functions whose home is program_site.cpp, so that
// the commands' tests link on their own; they keep the declared behaviour
// (paths under the data folder, the keyword compared exactly, with case),
// and the keyword's hash is the tests' own.
#include <algorithm>

#include "app/shell/program_site.h"
#include "app/shell/tests/commands_fixture.h"

namespace tavrel::shell {

namespace {
constexpr std::string_view kStandInHash = "stand-in:";
}

std::string program_path(const ProgramSite& site, std::string_view windows_path) {
  std::string path(windows_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return site.data_folder + path;
}

bool keyword_matches(const ProgramSite& site, std::string_view typed) {
  return !site.bulk_keyword_hash.empty() && site.bulk_keyword_hash == std::string(kStandInHash) + std::string(typed);
}

namespace testing {
std::string hashed_keyword(std::string_view keyword) { return std::string(kStandInHash) + std::string(keyword); }
}  // namespace testing

}  // namespace tavrel::shell
