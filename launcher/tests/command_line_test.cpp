// Reading the launcher's command line, and which files it selects.
#include "launcher/command_line.h"

#include <gtest/gtest.h>

#include "launcher/update_files.h"

namespace brenvox::gavrotti {
namespace {

// Checks the two steps that lead from the launcher's single argument to a choice of file.
// parse_command_line() cuts the text into a mode digit, a six-character name and a folder;
// files_for() and download_for() then turn name and mode into the site path, the local name and
// the manifest name. Both steps run over tables of cases.
struct LineCase {
  const char* text;
  int mode;
  const char* name;
  const char* folder;
};

TEST(CommandLineTest, ReadsModeNameAndFolder) {
  const LineCase cases[] = {
      {"0tavrel/opt/tavrel", 0, "tavrel", "/opt/tavrel"},
      {"1TAVREL/opt/tavrel", 1, "tavrel", "/opt/tavrel"},
      {"2MoRvIl  /srv/morvil app  ", 2, "morvil", "/srv/morvil app"},
      {"xtavrel/opt", 0, "tavrel", "/opt"},  // not a digit: mode 0
      {"9tavrel/opt", 9, "tavrel", "/opt"},
      {"0abc123/x", 0, "abc123", "/x"},
  };
  for (const auto& c : cases) {
    auto line = parse_command_line(c.text);
    ASSERT_TRUE(line) << c.text;
    EXPECT_EQ(line->download_mode, c.mode) << c.text;
    EXPECT_EQ(line->program_name, c.name) << c.text;
    EXPECT_EQ(line->install_folder, c.folder) << c.text;
  }
}

// "0tavre" stops inside the name, "0tavrel" right after it, and the blanks in the last text are
// trimmed away, so they do not count as a folder.
TEST(CommandLineTest, RefusesLinesWithoutAFolder) {
  for (const char* text : {"", "0", "0tavre", "0tavrel", "0tavrel   "})
    EXPECT_FALSE(parse_command_line(text)) << '"' << text << '"';
}

TEST(UpdateFilesTest, EachModeFetchesItsOwnFile) {
  struct Case {
    const char* program;
    int mode;
    const char* site_path;
    const char* local_name;
    const char* manifest_name;
  } cases[] = {
      {"tavrel", kNewProgramFile, "/download/Tavrel.exe", "tavrel", "Tavrel.exe"},
      {"tavrel", kInstaller, "/download/TavrelInstaller.exe", "tavrel-installer",
       "TavrelInstaller.exe"},
      {"tavrel", kFullArchive, "/download/Tavrel.zip", "tavrel.zip", "Tavrel.zip"},
      {"morvil", kNewProgramFile, "/download/Morvil/Morvil.exe", "morvil", "Morvil.exe"},
      {"abcdef", kInstaller, "/download/Morvil/MorvilInstaller.exe", "morvil-installer",
       "MorvilInstaller.exe"},
      {"morvil", kFullArchive, "/download/Morvil/Morvil.zip", "morvil.zip", "Morvil.zip"},
  };
  // The row with "abcdef" expects the Morvil files: a name other than tavrel selects the sibling
  // and is not an error.
  for (const auto& c : cases) {
    auto download = download_for(files_for(c.program), c.mode);
    ASSERT_TRUE(download) << c.program << c.mode;
    EXPECT_EQ(download->site_path, c.site_path);
    EXPECT_EQ(download->local_name, c.local_name);
    EXPECT_EQ(download->manifest_name, c.manifest_name);
  }
  // These digits are accepted when the line is read, as the 9 above shows, so it is here that a
  // mode without a file has to come out empty.
  for (int mode = 3; mode <= 9; ++mode) EXPECT_FALSE(download_for(files_for("tavrel"), mode));
}

}  // namespace
}  // namespace brenvox::gavrotti
