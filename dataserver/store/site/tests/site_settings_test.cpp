// The settings file of a data folder: written private and exclusively,
// read back whole, and refused through a link, with stray lines or with a
// conninfo that would break its line; its content never shows in a message.
#include "dataserver/store/site/site_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dataserver/store/site/site.h"

namespace dataserver::store {
namespace {

// Checks the settings file's round trip and its refusals, each test in a temporary folder of its
// own that TearDown removes. The password in this conninfo is a marker: the refusal test searches
// the messages for it.
constexpr const char* kConninfo = "host=/tmp/x dbname=water password=Secret99";

class SiteSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array, and dir_ is set only after the call.
    char pattern[] = "/tmp/site-settings-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path() const { return dir_ + "/" + kSettingsFile; }

  std::string dir_;
};

TEST_F(SiteSettingsTest, WrittenPrivateOnceAndReadBack) {
  std::string error;
  ASSERT_TRUE(write_site_settings(dir_, {kConninfo}, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto settings = read_site_settings(dir_, &error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->postgresql_conninfo, kConninfo);
  EXPECT_FALSE(write_site_settings(dir_, {"dbname=other"}, &error));
  // The refused second write must also leave the first conninfo in place.
  EXPECT_EQ(read_site_settings(dir_, &error)->postgresql_conninfo, kConninfo);
}

TEST_F(SiteSettingsTest, AFolderWithoutSettingsIsASqliteSite) {
  std::string error;
  EXPECT_FALSE(read_site_settings(dir_, &error));
  // The empty message is what tells a folder without settings from one whose settings cannot be
  // read.
  EXPECT_EQ(error, "");
  const auto site = open_site(dir_, &error);
  ASSERT_TRUE(site) << error;
  EXPECT_TRUE(site->database_names().empty());
}

TEST_F(SiteSettingsTest, RefusesWhatItCannotTrustWithoutShowingIt) {
  std::string error;
  // The second text would add a "backend sqlite" line of its own to the file if its newline were
  // written.
  for (const char* conninfo : {"", "dbname=a\nbackend sqlite", "dbname=a\rb"}) {
    error.clear();
    EXPECT_FALSE(write_site_settings(dir_, {conninfo}, &error)) << conninfo;
    EXPECT_FALSE(error.empty());
    // A refused conninfo must leave no file behind, not even an empty one.
    EXPECT_NE(::access(path().c_str(), F_OK), 0);
  }

  const std::string elsewhere = dir_ + "/elsewhere";
  // The link's target holds well-formed settings, so a refusal can only come from the link.
  std::ofstream(elsewhere) << "backend postgresql\nconninfo " << kConninfo << "\n";
  ASSERT_EQ(::symlink(elsewhere.c_str(), path().c_str()), 0);
  error.clear();
  EXPECT_FALSE(read_site_settings(dir_, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(open_site(dir_, &error));
  EXPECT_FALSE(write_site_settings(dir_, {kConninfo}, &error));
  // Removes the link, not its target; otherwise the loop below would write through it into the
  // other file.
  ASSERT_EQ(::unlink(path().c_str()), 0);

  // In turn: no conninfo line, no backend line, and a stray third line. The last two carry the
  // password, so the search below has something to find.
  for (const char* text : {"backend postgresql\n", "conninfo dbname=a password=Secret99\n",
                           "backend postgresql\nconninfo password=Secret99\nstray Secret99\n"}) {
    std::ofstream(path()) << text;
    error.clear();
    EXPECT_FALSE(read_site_settings(dir_, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("Secret99"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dataserver::store
