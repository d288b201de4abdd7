// The download center from activation to the end, against a site on
// 127.0.0.1, with the real download and start services and stub programs;
// the window is driven through its view model as a person would click it.
#include "launcher/download_center.h"

#include <gtest/gtest.h>

#include "launcher/curl_downloader.h"
#include "launcher/download_center_texts.h"
#include "launcher/installation.h"
#include "platform/forms/desktop_services.h"
#include "launcher/tests/support/launcher_fixture.h"

namespace brenvox::gavrotti::testing {
namespace {

using State = DownloadCenter::State;

// Runs whole launches against a local site and checks what they leave behind: the files, the
// version record, the view and the lines that stub programs add to a marker file. A test publishes
// files, calls run(), which builds a center and activates it, and then clicks through the view. A
// marker line holds the stub's name, its argument count and the arguments, so "old-tavrel 1:1" is
// one argument, "1". DownloadFailureTest reuses the fixture for a table of failures that must all
// end in the same view.
class DownloadCenterTest : public LauncherFixture {
 protected:
  // Activates a fresh download center on "MODE NAME FOLDER" and returns it.
  DownloadCenter& run(const std::string& mode_and_name, const LauncherSettings& settings) {
    downloader_ = std::make_unique<CurlDownloader>(settings.limits);
    // The center returned by an earlier run() is destroyed here, so a test that runs twice must
    // finish with the first result before the second call. The recorded views are not cleared and
    // add up over the runs.
    center_ = std::make_unique<DownloadCenter>(
        LauncherServices{*downloader_, starter_, opener_,
                         [this](const DownloadCenterView& view) { painted_.push_back(view); }},
        settings);
    // The folder follows the name without a separator: "0tavrel" and "/x/install" become
    // "0tavrel/x/install", and the fixed length of the name tells where the folder begins.
    center_->activate(mode_and_name + install_.string());
    return *center_;
  }
  DownloadCenter& run(const std::string& mode_and_name) { return run(mode_and_name, settings()); }

  // The expected caption names tavrel, so this check does not fit a run for the sibling program.
  void expect_failure_view(const DownloadCenter& center) {
    EXPECT_EQ(center.state(), State::failed) << center.failure_reason();
    EXPECT_FALSE(center.view().label1_visible);
    EXPECT_FALSE(center.view().label2_visible);
    EXPECT_TRUE(center.view().label3_visible);
    EXPECT_EQ(center.view().command1.caption, "Continua ed avvia la versione corrente di tavrel");
    EXPECT_TRUE(center.view().command1.visible);
    EXPECT_TRUE(center.view().command1.enabled);
    EXPECT_FALSE(center.view().command2.visible);
  }

  // Tests call this once to publish and again to compare the installed file, so it has to return
  // the same text each time.
  std::string new_program() const { return stub_script("new-tavrel"); }
  // The main program's recorded version, or why it cannot be read.
  std::string installed_version() const {
    std::optional<Version> version;
    std::string reason;
    // Three outcomes become one string that a test can compare: the reason when reading fails,
    // "none" when reading succeeds but finds no version, and otherwise the version itself.
    if (!read_installed_version((install_ / "tavrel").string(), &version, &reason)) return reason;
    return version ? version->to_string() : "none";
  }
  forms::SpawnStarter starter_;
  shell::RecordingOpener opener_;
  std::unique_ptr<CurlDownloader> downloader_;
  // Declared after the services it is given, so that it is destroyed before them.
  std::unique_ptr<DownloadCenter> center_;
  // One copy of the view for each repaint, so later changes to the center do not alter what was
  // recorded.
  std::vector<DownloadCenterView> painted_;
};

TEST_F(DownloadCenterTest, NewProgramFileReplacesTheProgramAndStartsItWithoutArguments) {
  publish("5.2.1", {{"Tavrel.exe", new_program()}});
  // Shows that the folder found after the run was made by the launcher and not by the fixture.
  ASSERT_FALSE(fs::exists(downloads_));

  DownloadCenter& center = run("0tavrel");

  EXPECT_TRUE(center.ended()) << center.failure_reason();
  // The count of 0 matters: a program started after a successful update gets no argument, while
  // one started from the failure view gets "1".
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"new-tavrel 0:"});
  EXPECT_EQ(read_file(install_ / "tavrel"), new_program());
  EXPECT_TRUE(fs::is_directory(downloads_));
  // The number comes from the published manifest and has to be recorded along with the replaced
  // program.
  EXPECT_EQ(installed_version(), "5.2.1");
  EXPECT_TRUE(unfinished_files().empty());
  // The downloading message was shown before the download blocked.
  ASSERT_EQ(painted_.size(), 1u);
  EXPECT_TRUE(painted_[0].label1_visible);
  EXPECT_EQ(painted_[0].label1, texts::kDownloading);
  EXPECT_TRUE(painted_[0].picture1_visible);
  EXPECT_FALSE(painted_[0].picture3_visible);
}

TEST_F(DownloadCenterTest, InstallerRunsToItsEndBeforeTheProgramStarts) {
  // The installer leaves its process id; the program notes when that
  // process is still there, running or ended but not yet waited for.
  const std::string pid_file = (root_ / "installer.pid").string();
  // In the shell, $$ is the process id of the script itself, here the installer.
  const std::string leave_pid = "echo $$ > '" + pid_file + "'\n";
  // kill -0 sends no signal and only tells whether the process exists. An ended child that nobody
  // has waited for still counts as existing, so the note also appears when the launcher starts the
  // program before it has collected the installer.
  const std::string note_installer = "kill -0 \"$(cat '" + pid_file + "')\" 2>/dev/null && " +
                                     "echo 'installer still there' >> '" + marker_.string() + "'\n";
  publish("5.3.0", {{"TavrelInstaller.exe", stub_script("installer", leave_pid)}});
  // Mode 1 does not replace the program file itself, so the program that starts afterwards is
  // still this stub, which is where the check has to sit.
  write_program(install_ / "tavrel", stub_script("old-tavrel", note_installer));

  DownloadCenter& center = run("1tavrel");

  EXPECT_TRUE(center.ended()) << center.failure_reason();
  // The whole list is compared, so an added "installer still there" line fails the test, as does a
  // change in the order.
  EXPECT_EQ(marker_lines(2), (std::vector<std::string>{"installer 0:", "old-tavrel 0:"}));
  EXPECT_TRUE(fs::exists(downloads_ / "tavrel-installer"));
  // The stub installer leaves the program file alone; its successful end is enough for the new
  // version to be recorded.
  EXPECT_EQ(installed_version(), "5.3.0");
}

TEST_F(DownloadCenterTest, FailedInstallerStillStartsTheProgramButKeepsTheOldVersionRecord) {
  // The exit line comes after the stub's own text, so the installer still leaves its marker line
  // before it reports failure.
  publish("5.3.0", {{"TavrelInstaller.exe", stub_script("installer") + "exit 3\n"}});

  DownloadCenter& center = run("1tavrel");

  EXPECT_TRUE(center.ended());
  EXPECT_EQ(marker_lines(2), (std::vector<std::string>{"installer 0:", "old-tavrel 0:"}));
  // Parsing and printing the constant gives it the same form as installed_version(), so a
  // difference in spelling cannot fail the test.
  EXPECT_EQ(installed_version(), parse_version(kInstalledVersion)->to_string());
}

TEST_F(DownloadCenterTest, InstallerThatCannotRunEndsWithoutStartingTheProgram) {
  // A script for a missing interpreter cannot be started.
  publish("5.3.0", {{"TavrelInstaller.exe", "#!/nonexistent/interpreter\n"}});

  DownloadCenter& center = run("1tavrel");

  EXPECT_TRUE(center.ended());
  // Unlike a failed download, this ends the launcher without offering a button, so the reason is
  // what remains to tell what happened.
  EXPECT_FALSE(center.failure_reason().empty());
  EXPECT_TRUE(marker_lines_now().empty());
}

TEST_F(DownloadCenterTest, FullArchiveWaitsForUninstallThenHandsTheArchiveOver) {
  const std::string archive = "PK\x03\x04 archive bytes";
  publish("6.0.0", {{"Tavrel.zip", archive}});

  DownloadCenter& center = run("2tavrel");

  // Mode 2 does not end by itself: it stops here and needs two clicks, first to uninstall and then
  // to open the archive.
  ASSERT_EQ(center.state(), State::archive_ready) << center.failure_reason();
  EXPECT_EQ(read_file(downloads_ / "tavrel.zip"), archive);
  EXPECT_FALSE(center.view().label1_visible);
  EXPECT_TRUE(center.view().label2_visible);
  EXPECT_EQ(center.view().label2, texts::kArchiveReady);
  EXPECT_EQ(center.view().command1.caption, "Avvia la disinstallazione di tavrel");
  EXPECT_TRUE(center.view().command1.visible && center.view().command1.enabled);
  EXPECT_FALSE(center.view().command2.visible);

  center.click_command1();
  // The uninstaller's line is read directly after the click, and it must already be there before
  // the unpacking step is offered.
  EXPECT_EQ(marker_lines_now(),
            std::vector<std::string>{"uninstaller 2:-n " + (install_ / "ST6UNST.LOG").string()});
  EXPECT_EQ(center.state(), State::archive_unpack);
  // The texts are Windows-1252, where \xE0 is an a with a grave accent; a UTF-8 literal would not
  // compare equal.
  EXPECT_EQ(center.view().label2,
            "Cliccando sul sottostante pulsante verr\xE0 avviato lo scompattamento di tavrel.zip. "
            "Procedere quindi come di consueto all'installazione del pacchetto. In caso di "
            "difficolt\xE0 vi preghiamo di contattare l'amministratore di sistema o l'assistenza.");
  EXPECT_FALSE(center.view().command1.visible);
  EXPECT_EQ(center.view().command2.caption, "Avvia lo scompattamento di tavrel");
  EXPECT_TRUE(center.view().command2.visible && center.view().command2.enabled);
  EXPECT_TRUE(opener_.requests().empty());

  center.click_command2();
  // The launcher does not unpack anything itself; it hands the path of the downloaded archive to
  // the opener and ends.
  EXPECT_EQ(opener_.requests(), std::vector<std::string>{(downloads_ / "tavrel.zip").string()});
  EXPECT_TRUE(center.ended());
  EXPECT_EQ(marker_lines_now().size(), 1u);  // no program was started
}

TEST_F(DownloadCenterTest, UninstallerThatCannotRunLeavesTheWindowAsItWas) {
  publish("6.0.0", {{"Tavrel.zip", "archive"}});
  LauncherSettings settings = this->settings();
  // Only the path of the uninstaller is wrong, so the archive still arrives and the run reaches
  // the step under test.
  settings.uninstaller = (root_ / "no-such-uninstaller").string();
  DownloadCenter& center = run("2tavrel", settings);
  ASSERT_EQ(center.state(), State::archive_ready);
  // A copy and not a reference, since the click could change the center's own view and the
  // comparison would then prove nothing.
  DownloadCenterView before = center.view();

  center.click_command1();

  // The state must not advance, so the first button stays and the person can press it again.
  EXPECT_EQ(center.state(), State::archive_ready);
  EXPECT_EQ(center.view().label2, before.label2);
  EXPECT_TRUE(center.view().command1.visible);
  EXPECT_FALSE(center.view().command2.visible);
}

// With neither program nor record there is nothing a version could be
// older than.
TEST_F(DownloadCenterTest, AFreshInstallationTakesTheSitesVersion) {
  publish("5.2.1", {{"Tavrel.exe", new_program()}});
  // Both have to go: a program without its record is a failure, as the VersionRecordMissing case
  // below shows, while a folder with neither counts as a fresh installation.
  fs::remove(install_ / "tavrel");
  fs::remove(install_ / "tavrel.version");
  ASSERT_EQ(installed_version(), "none");

  DownloadCenter& center = run("0tavrel");

  EXPECT_TRUE(center.ended()) << center.failure_reason();
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"new-tavrel 0:"});
  EXPECT_EQ(installed_version(), "5.2.1");
}

// Every way a download can go wrong ends in the failure view, leaves the
// installed program as it was and nothing half-written, and its button
// starts the installed program with "1".
class DownloadFailureTest;
// One row of the failure table. The arrange function runs before the center exists and may change
// the site, the installation folder and the settings. The name becomes part of the test's name, so
// it must be unique and made of letters, digits and underscores.
struct FailureCase {
  const char* name;
  const char* mode_and_name;
  std::function<void(DownloadFailureTest&, LauncherSettings&)> arrange;
};
// GoogleTest finds this by its name and uses it to print the parameter; without it a failure
// message would show the raw bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class DownloadFailureTest : public DownloadCenterTest,
                            public ::testing::WithParamInterface<FailureCase> {
 public:
  // The arrange functions are not members of the fixture and cannot reach its protected parts, so
  // this and the following methods open what they need.
  void publish_for_test(const std::string& version, const std::map<std::string, std::string>& files) {
    publish(version, files);
  }
  void serve(const std::string& path, Route route) { site_->set_route(path, std::move(route)); }
  // Only builds the text and puts nothing on the site, so a case can alter it or choose the route
  // before serving it.
  std::string manifest_signed_with(const SecretKey& key, const std::string& bytes) {
    return signed_manifest("5.2.1", {{"Tavrel.exe", bytes}}, key);
  }
  const SecretKey& site_key() const { return secret_key_; }
  fs::path install() const { return install_; }
  fs::path downloads() const { return downloads_; }
};

const std::string kNewBytes = "#!/bin/sh\necho new-tavrel\n";

const FailureCase kFailures[] = {
    {"FileNotFound", "0tavrel",
     [](DownloadFailureTest&, LauncherSettings&) {}},
    {"ManifestFoundFileNot", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // Has to follow the publishing, which already set a route for this path; the later route
       // takes its place while the manifest goes on listing the file.
       f.serve("/download/Tavrel.exe", {404, "gone", ""});
     }},
    {"ConnectionRefused", "0tavrel",
     [](DownloadFailureTest&, LauncherSettings& s) {
       s.site = "http://127.0.0.1:" + std::to_string(unused_local_port());
     }},
    {"SignedWithAnotherKey", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       PublicKey other_public;
       SecretKey other_secret;
       make_key_pair(&other_public, &other_secret);
       // The manifest and the file agree with each other, so the signature alone gives a reason to
       // refuse them.
       f.serve("/download/Tavrel.manifest", {200, f.manifest_signed_with(other_secret, kNewBytes), ""});
       f.serve("/download/Tavrel.exe", {200, kNewBytes, ""});
     }},
    {"ManifestAlteredAfterSigning", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // The site's own manifest, its version line changed after signing.
       std::string signed_text = f.manifest_signed_with(f.site_key(), kNewBytes);
       // The new text has the same length and a higher version, so neither the layout nor the
       // check for older versions can be what refuses it; the signature has to.
       signed_text.replace(signed_text.find("5.2.1"), 5, "9.9.9");
       f.serve("/download/Tavrel.manifest", {200, signed_text, ""});
     }},
    {"FileLargerThanListed", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // The content starts with the right bytes and then goes on past the listed size.
       f.serve("/download/Tavrel.exe", {200, kNewBytes + "extra bytes", ""});
     }},
    {"FileShorterThanListed", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // The transfer itself is complete and answers 200; it is the five bytes against the listed
       // size that give it away.
       f.serve("/download/Tavrel.exe", {200, kNewBytes.substr(0, 5), ""});
     }},
    {"FileWithAnotherDigest", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       std::string changed = kNewBytes;
       // Changes the last letter before the newline, index 24 of 26 bytes. The size still matches
       // the manifest, so only the digest can tell the files apart.
       changed[changed.size() - 2] = 'X';
       f.serve("/download/Tavrel.exe", {200, changed, ""});
     }},
    {"OlderThanInstalled", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       std::string reason;
       // 5.10 is newer than 5.9.9 because the parts compare as numbers, 10 against 9; compared as
       // text, 5.9.9 would win and the case would not fail as it must. A failing ASSERT here
       // leaves only this lambda, not the test.
       ASSERT_TRUE(write_installed_version((f.install() / "tavrel").string(),
                                           *parse_version("5.10"), &reason));
       f.publish_for_test("5.9.9", {{"Tavrel.exe", kNewBytes}});
     }},
    {"FileMissingFromManifest", "1tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // The installer can be fetched but the manifest lists only Tavrel.exe, so the refusal has
       // to come from the missing entry and not from a 404.
       f.serve("/download/TavrelInstaller.exe", {200, kNewBytes, ""});
     }},
    {"NoPublicKey", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings& s) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // The site is in order; without a key there is nothing to check the manifest's signature
       // against, and the launcher must then refuse.
       s.public_key.reset();
     }},
    {"ModeThatDownloadsNothing", "5tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
     }},
    {"DownloadFolderIsASymbolicLink", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       fs::create_directory(f.install() / "elsewhere");
       // The link leads to a real directory, so following it would work; it has to be refused for
       // being a link.
       fs::create_directory_symlink(f.install() / "elsewhere", f.downloads());
     }},
    {"DownloadTargetIsASymbolicLink", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       fs::create_directory(f.downloads());
       // The link points to a file that does not exist. Writing through it would create "victim",
       // which the test body looks for afterwards.
       fs::create_symlink(f.install() / "victim", f.downloads() / "tavrel");
     }},
    {"VersionRecordMissing", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       // The program stays in place, so this is not a fresh installation, and the launcher cannot
       // tell whether the site's version is older.
       fs::remove(f.install() / "tavrel.version");
     }},
    {"VersionRecordIsASymbolicLink", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       fs::rename(f.install() / "tavrel.version", f.install() / "real.version");
       // The record can still be read through the link, so being a link is the only thing wrong
       // with it.
       fs::create_symlink(f.install() / "real.version", f.install() / "tavrel.version");
     }},
    {"DownloadFolderWritableByOthers", "1tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.3.0", {{"TavrelInstaller.exe", kNewBytes}});
       fs::create_directory(f.downloads());
       // The folder exists before the run with full access for everyone, so the launcher has to
       // look at a folder it finds and not only at one it creates.
       fs::permissions(f.downloads(), fs::perms::all);
     }},
    {"ProgramFileIsASymbolicLink", "0tavrel",
     [](DownloadFailureTest& f, LauncherSettings&) {
       f.publish_for_test("5.2.1", {{"Tavrel.exe", kNewBytes}});
       fs::rename(f.install() / "tavrel", f.install() / "real-tavrel");
       // The program still runs through the link, which is why the button of the failure view can
       // start it at the end of the test as in the other cases.
       fs::create_symlink(f.install() / "real-tavrel", f.install() / "tavrel");
     }},
};

TEST_P(DownloadFailureTest, ShowsTheFailureViewAndItsButtonStartsTheInstalledProgramWithOne) {
  LauncherSettings settings = this->settings();
  // Comes before the program is read, because a case may move the program and put a link in its
  // place, and before run(), which takes the settings as the case left them.
  GetParam().arrange(*this, settings);
  std::string installed_before = read_file(install_ / "tavrel");

  DownloadCenter& center = run(GetParam().mode_and_name, settings);

  expect_failure_view(center);
  EXPECT_FALSE(center.failure_reason().empty());
  EXPECT_EQ(read_file(install_ / "tavrel"), installed_before);
  EXPECT_TRUE(unfinished_files().empty());
  EXPECT_FALSE(fs::exists(install_ / "victim"));
  // The failure alone must not start anything; the installed program waits for the click below.
  EXPECT_TRUE(marker_lines_now().empty());

  center.click_command1();

  EXPECT_TRUE(center.ended());
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"old-tavrel 1:1"});
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadCenterTest, ModeThatDownloadsNothingAsksTheSiteForNothing) {
  run("7tavrel");
  // The refusal comes before any request, even for the manifest, although the download folder has
  // been made by then.
  EXPECT_TRUE(site_->requests().empty());
  EXPECT_TRUE(fs::is_directory(downloads_));
}

TEST_F(DownloadCenterTest, CommandLineReadingSelectsTheFilesAndTheLogo) {
  // Any character that is not a digit is mode 0; the name in any case.
  publish("5.2.1", {{"Tavrel.exe", new_program()}});
  center_.reset();
  downloader_ = std::make_unique<CurlDownloader>(settings().limits);
  // Built here and not with run(), which puts the folder straight after the name and leaves no
  // room for the blanks under test. It also covers a center without a repaint service.
  DownloadCenter center({*downloader_, starter_, opener_, nullptr}, settings());
  // The blanks around the folder must not become part of it, or the program would not be found
  // where it is installed.
  center.activate("xTaVrEl   " + install_.string() + "  ");
  EXPECT_TRUE(center.ended()) << center.failure_reason();
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"new-tavrel 0:"});
}

TEST_F(DownloadCenterTest, AnyOtherNameSelectsTheSiblingProgram) {
  const std::string new_sibling = stub_script("new-morvil");
  // The sibling has a manifest of its own under its own folder on the site, so the helper that
  // publishes Tavrel's files does not serve here.
  publish_manifest("/download/Morvil/Morvil.manifest",
                   signed_manifest("2.0", {{"Morvil.exe", new_sibling}}, secret_key_));
  site_->set_route("/download/Morvil/Morvil.exe", {200, new_sibling, ""});

  DownloadCenter& center = run("0MORVIL");

  EXPECT_TRUE(center.ended()) << center.failure_reason();
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"new-morvil 0:"});
  // The command line names it in capitals, yet the file written is the lower-case one.
  EXPECT_EQ(read_file(install_ / "morvil"), new_sibling);
  ASSERT_EQ(painted_.size(), 1u);
  EXPECT_FALSE(painted_[0].picture1_visible);
  EXPECT_TRUE(painted_[0].picture3_visible);
}

TEST_F(DownloadCenterTest, SiblingFailureCaptionNamesItInLowerCase) {
  // Nothing is published, so the missing manifest is enough to reach the failure view.
  DownloadCenter& center = run("0Morvil");
  ASSERT_EQ(center.state(), State::failed);
  EXPECT_EQ(center.view().command1.caption, "Continua ed avvia la versione corrente di morvil");
  center.click_command1();
  EXPECT_EQ(marker_lines(1), std::vector<std::string>{"old-morvil 1:1"});
}

TEST_F(DownloadCenterTest, RedirectsAreFollowed) {
  publish("5.2.1", {{"Tavrel.exe", new_program()}});
  // Replaces the direct answer with a redirect to a second path on the same site. The manifest
  // keeps its entry under the original name, and the bytes from the mirror have to match it.
  site_->set_route("/download/Tavrel.exe", {302, "", site_->address() + "/mirror/tavrel"});
  site_->set_route("/mirror/tavrel", {200, new_program(), ""});

  DownloadCenter& center = run("0tavrel");

  EXPECT_TRUE(center.ended()) << center.failure_reason();
  EXPECT_EQ(read_file(install_ / "tavrel"), new_program());
}

TEST_F(DownloadCenterTest, FailedDownloadKeepsAnEarlierCompleteDownload) {
  publish("6.0.0", {{"Tavrel.zip", "first archive"}});
  // The state is read within this statement, since the next run() destroys this center.
  ASSERT_EQ(run("2tavrel").state(), State::archive_ready);
  // One letter differs and the length stays at 13, so the fault shows only once the whole file has
  // arrived, when a careless download would already have overwritten the earlier one.
  site_->set_route("/download/Tavrel.zip", {200, "first archXve", ""});

  ASSERT_EQ(run("2tavrel").state(), State::failed);

  EXPECT_EQ(read_file(downloads_ / "tavrel.zip"), "first archive");
  EXPECT_TRUE(unfinished_files().empty());
}

TEST_F(DownloadCenterTest, ClosingTheWindowStartsNothing) {
  DownloadCenter& center = run("0tavrel");
  ASSERT_EQ(center.state(), State::failed);
  // The failure view offers to start the installed program; closing must not count as pressing
  // that button.
  center.close();
  EXPECT_TRUE(center.ended());
  EXPECT_TRUE(marker_lines_now().empty());
}

TEST_F(DownloadCenterTest, TooShortCommandLineEndsWithoutStartingAnything) {
  for (const char* line : {"", "0tavre", "0tavrel", "0tavrel    "}) {
    downloader_ = std::make_unique<CurlDownloader>(settings().limits);
    DownloadCenter center({*downloader_, starter_, opener_, nullptr}, settings());
    center.activate(line);
    // Such a line ends the launcher at once instead of leading to the failure view, because there
    // is no folder from which a program could be started.
    EXPECT_TRUE(center.ended()) << line;
  }
  EXPECT_TRUE(site_->requests().empty());
  EXPECT_TRUE(marker_lines_now().empty());
}

}  // namespace
}  // namespace brenvox::gavrotti::testing
