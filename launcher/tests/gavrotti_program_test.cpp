// The launcher and the site's signing tool run as programs: the site's keys
// and manifest made with gavrotti-sign, the launcher installed beside the
// program with its settings file, its window on Qt's offscreen platform.
// The window's buttons are pressed in the headless tests of the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "launcher/tests/support/launcher_fixture.h"
#include "launcher/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace brenvox::gavrotti::testing {
namespace {

std::string launcher_program() { return ::brenvox::testing::beside_this_program(GAVROTTI_PROGRAM); }
std::string sign_program() { return ::brenvox::testing::beside_this_program(GAVROTTI_SIGN_PROGRAM); }

class GavrottiProgramTest : public LauncherFixture {
 protected:
  void SetUp() override {
    LauncherFixture::SetUp();
    secret_file_ = root_ / "site.key";
    ProgramRun keygen = run_program({sign_program(), "keygen", secret_file_.string()}, "");
    ASSERT_EQ(keygen.status, 0) << keygen.out;
    site_public_key_ = keygen.out.substr(0, keygen.out.find('\n'));
    fs::copy_file(launcher_program(), install_ / "gavrotti");
    std::ofstream(install_ / "gavrotti.conf")
        << "site = " << site_->address() << "\npublic-key = " << site_public_key_
        << "\nconnect-timeout = 5\nlow-speed-limit = 1\nlow-speed-time = 10\n";
  }

  // Publishes these files under the main program's paths with a manifest
  // that gavrotti-sign writes.
  void publish_signed(const std::string& version, const std::map<std::string, std::string>& files) {
    std::vector<std::string> command = {sign_program(), "manifest", secret_file_.string(),
                                        version};
    fs::create_directories(root_ / "site");
    for (const auto& [name, bytes] : files) {
      std::ofstream(root_ / "site" / name, std::ios::binary) << bytes;
      command.push_back((root_ / "site" / name).string());
      site_->set_route("/download/" + name, {200, bytes, ""});
    }
    ProgramRun manifest = run_program(command, "");
    ASSERT_EQ(manifest.status, 0) << manifest.out;
    publish_manifest("/download/Tavrel.manifest", manifest.out);
  }

  ProgramRun launch(const std::string& mode_and_name,
                    const std::map<std::string, std::string>& environment) {
    return run_program({(install_ / "gavrotti").string(), mode_and_name + install_.string()}, "",
                       environment);
  }
  ProgramRun launch_offscreen(const std::string& mode_and_name) {
    // The desktop's font library keeps a cache for the life of the process,
    // which the leak checker of sanitizer builds would report as ours.
    std::ofstream(root_ / "leaks.supp") << "leak:libfontconfig.so\n";
    return launch(mode_and_name, {{"QT_QPA_PLATFORM", "offscreen"},
                                  {"LSAN_OPTIONS", "suppressions=" + (root_ / "leaks.supp").string()}});
  }

  fs::path secret_file_;
  std::string site_public_key_;
};

TEST_F(GavrottiProgramTest, SigningToolKeepsTheSecretKeyPrivateAndNeverOverwritesIt) {
  struct stat info;
  ASSERT_EQ(::stat(secret_file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(site_public_key_.size(), 2 * kPublicKeyBytes);
  std::string before = read_file(secret_file_);

  ProgramRun again = run_program({sign_program(), "keygen", secret_file_.string()}, "");

  EXPECT_NE(again.status, 0);
  EXPECT_EQ(read_file(secret_file_), before);
  EXPECT_EQ(run_program({sign_program()}, "").status, 2);
}

TEST_F(GavrottiProgramTest, UpdatesTheProgramAndStartsIt) {
  const std::string new_program = stub_script("new-tavrel");
  publish_signed("5.2.1", {{"Tavrel.exe", new_program}});

  ProgramRun run = launch_offscreen("0tavrel");

  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"new-tavrel 0:"});
  EXPECT_EQ(read_file(install_ / "tavrel"), new_program);
}

TEST_F(GavrottiProgramTest, WithoutADesktopSaysSoAndStartsNothing) {
  publish_signed("5.2.1", {{"Tavrel.exe", stub_script("new-tavrel")}});

  ProgramRun run = launch("0tavrel", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});

  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("no desktop"), std::string::npos) << run.out;
  EXPECT_TRUE(marker_lines_now().empty());
  EXPECT_EQ(read_file(install_ / "tavrel"), stub_script("old-tavrel"));
}

}  // namespace
}  // namespace brenvox::gavrotti::testing
