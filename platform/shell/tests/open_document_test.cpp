/*
 * Tests the desktop opener against fake xdg-open and xdg-mime scripts, so no real desktop
 * application is started. The fixture puts its own folder first on PATH, and the fake xdg-open
 * there leaves its arguments in a file that the tests poll for, as the opener does not wait for
 * its child. PATH and the display variables belong to the whole process, so tests set the ones
 * they depend on and TearDown restores or clears them.
 */
#include "platform/shell/open_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace brenvox::shell {
namespace {

namespace fs = std::filesystem;

// Runs with a fake xdg-open first on the search path that writes its
// arguments, one a line, to a file.
class DesktopOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("opener-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::path fake = dir_ / "xdg-open";
    // The script writes under a temporary name and renames it, so once the polled name exists its
    // content is complete.
    std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                           "mv \"$0.args.tmp\" \"$0.args\"\n";
    fs::permissions(fake, fs::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    fs::remove_all(dir_);
  }
  // Polls for up to 200 times 10 ms, about two seconds. If the file never appears the result is
  // empty, so the comparison fails instead of hanging.
  std::string arguments_after_wait() {
    fs::path args = dir_ / "xdg-open.args";
    for (int i = 0; i < 200 && !fs::exists(args); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(args);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string old_path_;
};

TEST_F(DesktopOpenerTest, StartsXdgOpenWithThePathAsOneArgument) {
  ::unsetenv("DISPLAY");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  DesktopOpener opener;
  // A shell would split this path at the blanks and act on the semicolon, $( ) and quotes; a
  // single output line shows that it arrived as one argument.
  opener.open_document("/tmp/a b; $(touch x) 'q'.txt.pdf");
  EXPECT_EQ(arguments_after_wait(), "/tmp/a b; $(touch x) 'q'.txt.pdf\n");
  EXPECT_EQ(opener.requests().size(), 1u);
}

TEST_F(DesktopOpenerTest, NameStartingWithDashIsNotAnOption) {
  ::setenv("DISPLAY", ":0", 1);
  DesktopOpener opener;
  opener.open_document("-x.txt.pdf");
  EXPECT_EQ(arguments_after_wait(), "./-x.txt.pdf\n");
}

TEST_F(DesktopOpenerTest, WithoutDisplayOnlyRecords) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  DesktopOpener opener;
  opener.open_document("/tmp/f.pdf");
  // Nothing signals that a child was not started, so a fixed pause gives a wrongly started one
  // time to leave its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(dir_ / "xdg-open.args"));
  EXPECT_EQ(opener.requests(), std::vector<std::string>{"/tmp/f.pdf"});
}

// The desktop's PDF viewer as xdg-mime names it: a stand-in script of each
// behaviour, or none at all on the search path.
TEST_F(DesktopOpenerTest, APdfViewerIsOnlyThereWhenTheDesktopNamesOne) {
  struct Case {
    const char* what;
    const char* script;  // nullptr: no xdg-mime
    bool display;
    bool viewer;
  };
  // A name counts only together with exit status 0. The hanging script uses exec so that the kill
  // hits the sleep itself, and a full path because PATH holds only the fixture's folder.
  const Case cases[] = {
      {"a default application named", "echo org.example.Viewer.desktop", true, true},
      {"no default application", "exit 0", true, false},
      {"a name but a failure", "echo x.desktop; exit 4", true, false},
      {"xdg-utils not installed", nullptr, true, false},
      {"no display at all", "echo org.example.Viewer.desktop", false, false},
      {"a query that hangs is given up", "exec /bin/sleep 20", true, false},
  };
  for (const Case& c : cases) {
    const fs::path query = dir_ / "xdg-mime";
    // Without this the case that has no script would find the one of the case before.
    fs::remove(query);
    if (c.script) {
      std::ofstream(query) << "#!/bin/sh\n" << c.script << "\n";
      fs::permissions(query, fs::perms::owner_all);
    }
    ::setenv("PATH", dir_.c_str(), 1);
    if (c.display) ::setenv("DISPLAY", ":0", 1);
    else ::unsetenv("DISPLAY");
    DesktopOpener opener;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(opener.shows_pdf(), c.viewer) << c.what;
    // Five seconds leaves room above the opener's 3 second query limit, yet is far below the
    // script's 20 second sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.what;
  }
}

}  // namespace
}  // namespace brenvox::shell
