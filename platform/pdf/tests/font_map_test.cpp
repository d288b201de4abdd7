/*
 * Builds maps from real files in a per-process folder, which is made before each test and removed
 * after it. The tests cover both ways to find a font, by a line of the map and by file name in its
 * folder, as well as the names that must be refused.
 */
#include "platform/pdf/font_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace brenvox::pdf {
namespace {

namespace fs = std::filesystem;

class FontMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fontmap-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  std::string map_file() const { return (dir_ / "fontmap.lst").string(); }
  fs::path dir_;
};

TEST_F(FontMapTest, EntriesFromTheMapAndFilesByName) {
  // The text mixes a comment, an empty line, a tab, a CRLF ending, absolute paths and a line one
  // word short.
  write("fontmap.lst",
        "# comment\n\nTahoma-Bold\ttahomabd.afm tahomabd.pfb\r\nAbs /x/a.afm /x/a.pfb\nBroken only.afm\n");
  write("Loose.afm", "");
  write("Loose.pfb", "");
  FontMap map(map_file());
  auto tahoma = map.find("Tahoma-Bold");
  ASSERT_TRUE(tahoma);
  EXPECT_EQ(tahoma->metrics, (dir_ / "tahomabd.afm").string());
  EXPECT_EQ(tahoma->outline, (dir_ / "tahomabd.pfb").string());
  // These files need not exist, because listed entries are returned unchecked.
  EXPECT_EQ(map.find("Abs")->metrics, "/x/a.afm");
  EXPECT_EQ(map.find("Loose")->outline, (dir_ / "Loose.pfb").string());
  // Its line was rejected and the folder has no Broken.afm to fall back on.
  EXPECT_FALSE(map.find("Broken"));
  EXPECT_FALSE(map.find("Missing"));
  EXPECT_FALSE(map.find(" Tahoma-Bold"));
  EXPECT_EQ(map.malformed_lines(), std::vector<std::string>{"Broken only.afm"});
}

TEST_F(FontMapTest, NamesNeverReachOutsideTheMapFolder) {
  // The files do exist under "sub", so the slash in the name is what refuses "sub/F", not a
  // missing file.
  fs::create_directories(dir_ / "sub");
  write("sub/F.afm", "");
  write("sub/F.pfb", "");
  FontMap map(map_file());  // no map file: no entries
  EXPECT_FALSE(map.find("sub/F"));
  EXPECT_FALSE(map.find("../F"));
}

}  // namespace
}  // namespace brenvox::pdf
