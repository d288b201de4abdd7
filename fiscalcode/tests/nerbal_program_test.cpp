// End to end: runs the built program as the main program does, with the
// clipboard in a file of a fresh folder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "fiscalcode/tests/test_folder.h"
#include "platform/os/tests/beside_this_program.h"

// POSIX leaves it to the program to declare this variable; the fixture copies the test's own
// environment from it.
extern char** environ;

namespace brenvox::nerbal {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TestFolder;
using testing::write_file;

// What one run left behind: its exit status and the text of its error output. The status stays -1
// when the program could not be started or was ended by a signal.
struct Outcome {
  int status = -1;
  std::string err;
};

// Runs the program with its clipboard file, temporary folder and error output inside a folder of
// the test's own, so that runs do not disturb each other and leftovers can be counted. Several
// runs in one test share that folder, and with it the clipboard file.
class NerbalProgram : public ::testing::Test {
 protected:
  // The folder must exist before left_in_tmp lists it, since a directory iterator throws on a
  // missing path.
  void SetUp() override { fs::create_directory(tmp / "tmp"); }

  // extra_env: entries added to the environment, such as a display.
  Outcome nerbal(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      // No desktop: the messages come as lines on the error output.
      const bool desktop = entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
                           entry.starts_with("QT_QPA_PLATFORM=");
      // The inherited entries are left out so that the values added below do not stand beside a
      // second entry of the same name.
      if (!desktop && !entry.starts_with("BRENVOX_CLIPBOARD_FILE=") && !entry.starts_with("TMPDIR="))
        env_text.emplace_back(entry);
    }
    env_text.push_back("BRENVOX_CLIPBOARD_FILE=" + clip());
    env_text.push_back("TMPDIR=" + (tmp / "tmp"));
    // These come after the filter, so a test can put back a DISPLAY that was just removed.
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env, argv;
    // Pointers are taken once env_text is complete; a later push_back could move the strings and
    // leave them dangling.
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = ::brenvox::testing::beside_this_program(NERBAL_PROGRAM);
    argv.push_back(program.data());
    // argv needs writable characters and args is const, so the copy supplies them and has to live
    // until the spawn.
    std::vector<std::string> arg_copy(args);
    for (auto& a : arg_copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 goes to a file, which cannot fill up and block the program as an unread pipe
    // could. O_TRUNC keeps an earlier run's messages out of this one.
    posix_spawn_file_actions_addopen(&actions, 2, (tmp / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome run;
    // posix_spawn returns 0 on success and an error number otherwise; in that case the status
    // keeps its -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
      // A run takes well under a second; one still going after the limit is killed.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      int status = 0;
      // With WNOHANG, waitpid returns 0 while the program still runs, so the loop ends once it has
      // been reaped or waiting fails.
      while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after the program has ended, so the text is complete.
    run.err = read_file(tmp / "stderr");
    return run;
  }

  std::string clip() { return tmp / "clip"; }
  // Counts the direct entries of the folder; a subfolder counts as one, whatever it holds.
  std::size_t left_in_tmp() {
    return std::size_t(std::distance(fs::directory_iterator(tmp / "tmp"), fs::directory_iterator()));
  }

  TestFolder tmp;
};

TEST_F(NerbalProgram, PutsTheCodeOnTheClipboardAndShowsNothing) {
  Outcome run = nerbal({"VERDI,ANNA,05/03/60,F,SAN REMO"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(clip()), "VRDNNA60C45I138E");
  EXPECT_EQ(left_in_tmp(), 0u);  // the table file and its folder are gone
}

// A display named but not answering is no desktop: the program works as
// without one instead of ending in the toolkit's start.
TEST_F(NerbalProgram, ADisplayThatDoesNotAnswerIsNoDesktop) {
  Outcome run = nerbal({"VERDI,ANNA,05/03/60,F,SAN REMO"}, {"DISPLAY=:97", "WAYLAND_DISPLAY=/nonexistent/wayland-9"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(clip()), "VRDNNA60C45I138E");
}

TEST_F(NerbalProgram, SameCodeFromEveryWayOfWritingIt) {
  const std::vector<std::vector<std::string>> lines = {
      {"verdi,anna,05/03/60,f,san remo"},
      {"VERDI,ANNA,05/03/1960,F,SANREMO"},
      {"VERDI,ANNA,05/03/60,F,SAN", "REMO"},  // cut at the blank by a shell
  };
  for (const auto& args : lines) {
    // Without this, a run that wrote nothing would pass on the code left by the run before.
    std::filesystem::remove(clip());
    Outcome run = nerbal(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.err, "") << args[0];
    EXPECT_EQ(read_file(clip()), "VRDNNA60C45I138E") << args[0];
  }
}

TEST_F(NerbalProgram, AccentedLettersAndForeignStatesAreCoded) {
  struct Case { const char* line; const char* code; };
  // The accented letters are given as bytes, so the encoding of this source does not matter. Both
  // encodings of the same person must give REX, NOE and D704; the woman's day is 05 + 40 = 45,
  // which also changes the last letter from X to B.
  const Case cases[] = {
      {"R\xC8,NO\xC8,05/03/60,M,FORL\xCC", "REXNOE60C05D704X"},  // Windows-1252
      {"R\xC3\x88,No\xC3\xA8,05/03/60,F,Forl\xC3\xAC", "REXNOE60C45D704B"},  // a UTF-8 terminal
      {"RE,NOE,05/03/60,M,FORLI'", "REXNOE60C05D704X"},
      {"ROSSI,MARIO,01/01/80,M,GERMANIA", "RSSMRA80A01Z112F"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(clip());
    Outcome run = nerbal({c.line});
    EXPECT_EQ(run.status, 0) << c.line;
    EXPECT_EQ(run.err, "") << c.line;
    EXPECT_EQ(read_file(clip()), c.code) << c.line;
  }
}

TEST_F(NerbalProgram, ASixthFieldAlsoShowsTheCode) {
  // The sixth field is 0 here, and the code is shown all the same: the field's presence counts,
  // not a value of 1. Without a desktop the box becomes a line made of its title in brackets and
  // its text.
  Outcome run = nerbal({"VERDI,ANNA,05/03/60,F,SAN REMO,0"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "[Codice Fiscale] VRDNNA60C45I138E\n");
  EXPECT_EQ(read_file(clip()), "VRDNNA60C45I138E");
}

TEST_F(NerbalProgram, EachFailingCheckShowsItsMessageAndLeavesTheClipboard) {
  struct Case { const char* line; const char* message; };
  // The rows also fix the order of the checks: the sex is tested before the date, and a lone
  // surname is refused for its sex, not for its missing data.
  const Case cases[] = {
      {"VERDI,ANNA,05/03/60, F,ROMA", "Il sesso \xC3\xA8 errato."},
      {"VERDI,ANNA,05/03/60,X,ROMA", "Il sesso \xC3\xA8 errato."},
      {"VERDI,ANNA,31/02/60,X,ROMA", "Il sesso \xC3\xA8 errato."},  // the first failing check only
      {"VERDI,ANNA,31/02/60,F,ROMA", "La data non \xC3\xA8 in formato valido."},
      {"VERDI,ANNA,,F,ROMA", "La data non \xC3\xA8 in formato valido."},
      {"VERDI,ANNA,05/03/60,F,", "La citt\xC3\xA0 non \xC3\xA8 compresa nell'elenco o non \xC3\xA8 corretta."},
      {"VERDI,ANNA,05/03/60,F,NOWHERE", "La citt\xC3\xA0 non \xC3\xA8 compresa nell'elenco o non \xC3\xA8 corretta."},
      {",ANNA,05/03/60,F,ROMA", "Manca almeno un dato fondamentale"},
      {"VERDI,,05/03/60,F,ROMA", "Manca almeno un dato fondamentale"},
      {"VERDI", "Il sesso \xC3\xA8 errato."},
  };
  for (const auto& c : cases) {
    write_file(clip(), "PREVIOUS");
    Outcome run = nerbal({c.line});
    // A refused line still ends with status 0, so a caller learns of the failure from the message
    // or the unchanged clipboard.
    EXPECT_EQ(run.status, 0) << c.line;
    EXPECT_EQ(run.err, std::string("[Codice fiscale] ") + c.message + "\n") << c.line;
    EXPECT_EQ(read_file(clip()), "PREVIOUS") << c.line;
  }
  EXPECT_EQ(left_in_tmp(), 0u);
}

TEST_F(NerbalProgram, WithoutACommandLineItWantsTheWindowedMode) {
  Outcome run = nerbal({});
  // Status 2 sets this case apart from a refused line, which ends with 0.
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fs::exists(clip()));
  EXPECT_EQ(left_in_tmp(), 0u);
}

}  // namespace
}  // namespace brenvox::nerbal
