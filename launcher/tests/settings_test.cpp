// The launcher's settings file.
#include "launcher/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace brenvox::gavrotti {
namespace {

namespace fs = std::filesystem;

// Writes settings text into a temporary folder, applies it over the defaults and checks the values
// or the refusal. Each test has its own folder, removed afterwards, and apply puts the text under
// the real settings file name, because the reason for a refusal is expected to contain that name.
// Values the file doesn't mention keep what default_settings gave them.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gavrotti-settings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so pattern holds the real folder
    // name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  bool apply(const std::string& text, LauncherSettings* settings) {
    // The unnamed stream closes at the end of this statement, so the text is in the file before it
    // is read back.
    std::ofstream(folder_ / kSettingsFileName) << text;
    return apply_settings_file((folder_ / kSettingsFileName).string(), settings, &reason_);
  }
  fs::path folder_;
  std::string reason_;
};

TEST_F(SettingsTest, DefaultsPlaceTheUninstallerBesideTheLauncher) {
  LauncherSettings settings = default_settings("/opt/tavrel");
  EXPECT_EQ(settings.uninstaller, "/opt/tavrel/st6unst");
  EXPECT_EQ(settings.uninstall_log, "/opt/tavrel/ST6UNST.LOG");
  // A missing file keeps them.
  EXPECT_TRUE(apply_settings_file((folder_ / "none.conf").string(), &settings, &reason_));
  EXPECT_EQ(settings.uninstaller, "/opt/tavrel/st6unst");
}

TEST_F(SettingsTest, FileSetsEveryValue) {
  LauncherSettings settings = default_settings(folder_.string());
  // 64 hex digits make 32 bytes; with the last digit set to 7 the final byte, index 31, is 0x07
  // and the others are zero. A key cut short or read in reverse would show.
  std::string key(64, '0');
  key[63] = '7';
  // The text also carries a comment, an empty line, one line ending in \r\n and one "=" without
  // blanks around it, all of which must be accepted.
  ASSERT_TRUE(apply("# download site\n"
                    "site = https://updates.example.test\n"
                    "\n"
                    "public-key = " + key + "\r\n"
                    "connect-timeout = 7\n"
                    "low-speed-limit=100\n"
                    "low-speed-time = 20\n"
                    "uninstaller = /usr/lib/tavrel/uninstall\n",
                    &settings))
      << reason_;
  EXPECT_EQ(settings.site, "https://updates.example.test");
  // An assertion that stops the test, since the next line dereferences the optional.
  ASSERT_TRUE(settings.public_key);
  EXPECT_EQ((*settings.public_key)[31], 7);
  EXPECT_EQ(settings.limits.connect_timeout_seconds, 7);
  EXPECT_EQ(settings.limits.low_speed_bytes_per_second, 100);
  EXPECT_EQ(settings.limits.low_speed_seconds, 20);
  EXPECT_EQ(settings.uninstaller, "/usr/lib/tavrel/uninstall");
}

TEST_F(SettingsTest, LinesItCannotUseAreRefused) {
  // In turn: no "=", an unknown name, a key of 4 digits instead of 64, a word where a number
  // belongs, and a negative time.
  for (const char* text : {"site\n", "colour = blue\n", "public-key = 1234\n",
                           "connect-timeout = soon\n", "low-speed-time = -1\n"}) {
    // Fresh defaults for each line, so nothing a refused line may have set reaches the next case.
    LauncherSettings settings = default_settings(folder_.string());
    EXPECT_FALSE(apply(text, &settings)) << text;
    EXPECT_NE(reason_.find(kSettingsFileName), std::string::npos);
  }
}

}  // namespace
}  // namespace brenvox::gavrotti
