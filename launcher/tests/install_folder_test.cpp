// The installation folders the launcher refuses before it writes anything,
// each with the reason the window shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "launcher/installation.h"
#include "platform/os/tests/temp_folder.h"

namespace brenvox::gavrotti {
namespace {

// Builds a temporary folder holding a usable folder, a plain file and a folder without write
// permission, then passes a table of paths to install_folder_refusal. Each row pairs a path with
// the exact text expected back, so a change of wording fails here as much as a change of verdict.
// The rows go from the form of the path (absolute, normalized) to what is found on disk.
TEST(InstallFolderTest, OnlyAnAbsoluteNormalWritableFolderIsAccepted) {
  brenvox::testing::TempFolder tmp;
  const std::string root = tmp.path();
  std::filesystem::create_directory(root + "/tavrel");
  std::ofstream(root + "/file") << "x";
  std::filesystem::create_directory(root + "/locked");
  // Reading and searching stay allowed, so the folder can be found and examined and only writing
  // to it is denied.
  std::filesystem::permissions(root + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

  struct Case {
    std::string folder;
    std::string reason;  // empty: accepted
  };
  // Every message opens with this text and the path as given. The \xE8 in the rows is one byte,
  // not the two of UTF-8, and the comparison is byte for byte.
  const std::string named = "la cartella di installazione \"";
  // Several refused paths, such as root + "/tavrel/../tavrel", lead to a folder that exists, so
  // only their spelling can be the reason.
  const Case cases[] = {
      {root + "/tavrel", ""},
      {"tavrel", named + "tavrel\" non \xE8 un percorso assoluto"},
      {"./tavrel", named + "./tavrel\" non \xE8 un percorso assoluto"},
      {"C:\\Programmi\\Tavrel", named + "C:\\Programmi\\Tavrel\" non \xE8 un percorso assoluto"},
      {root + "/tavrel/../tavrel", named + root + "/tavrel/../tavrel\" non \xE8 un percorso normalizzato: risale con \"..\""},
      {root + "/..", named + root + "/..\" non \xE8 un percorso normalizzato: risale con \"..\""},
      {root + "/./tavrel", named + root + "/./tavrel\" non \xE8 un percorso normalizzato: contiene \".\""},
      {root + "//tavrel", named + root + "//tavrel\" non \xE8 un percorso normalizzato: contiene \"//\""},
      {root + "/tavrel/", named + root + "/tavrel/\" non \xE8 un percorso normalizzato: finisce con \"/\""},
      {root + "/a\\b", named + root + "/a\\b\" non \xE8 un percorso normalizzato: contiene \"\\\""},
      {root + "/missing", named + root + "/missing\" non \xE8 raggiungibile: non esiste"},
      {root + "/file", named + root + "/file\" non \xE8 una cartella"},
      // Root may write anywhere.
      {root + "/locked", ::geteuid() == 0 ? "" : named + root + "/locked\" non \xE8 scrivibile: permesso negato"},
  };
  for (const Case& c : cases) {
    // Acceptance is an empty optional, which value_or turns into the "" of the table.
    const auto refusal = install_folder_refusal(c.folder);
    EXPECT_EQ(refusal.value_or(""), c.reason) << c.folder;
  }
}

}  // namespace
}  // namespace brenvox::gavrotti
