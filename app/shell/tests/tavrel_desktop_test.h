// The fixture of tests that run the real tavrel on a private X display: a
// fresh demonstration site made by tavrel-admin for each test, queries
// through dalrun, the login typed as a person does, and the answer to a
// window found by its title.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_program_test.h"
#include "platform/os/tests/beside_this_program.h"

extern char** environ;

namespace tavrel::shell::desktop_testing {

using namespace std::chrono_literals;

inline constexpr const char* kOperator = "mario";
inline constexpr const char* kPassword = "mario1";
inline constexpr const char* kArea = "AREA1";

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program to its end with `input` on its standard input and its
// output in `output`, with these variables set and those named in `unset`
// taken away; killed at the limit. Its exit status, or -1.
inline int run_to_end(const std::vector<std::string>& args, const std::map<std::string, std::string>& variables,
               const std::vector<std::string>& unset, const std::string& input, const std::string& output,
               std::chrono::seconds limit) {
  const std::string input_file = output + ".input";
  std::ofstream(input_file) << input;
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e), name = entry.substr(0, entry.find('='));
    if (!variables.count(name) && std::find(unset.begin(), unset.end(), name) == unset.end()) env_text.push_back(entry);
  }
  for (const auto& [name, value] : variables) env_text.push_back(name + "=" + value);
  std::vector<char*> env, argv;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_copy = args;
  for (auto& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const bool spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TavrelDesktopTest : public brenvox::testing::DesktopProgramTest {
 protected:
  TavrelDesktopTest() : DesktopProgramTest(::brenvox::testing::beside_this_program(TAVREL_ARTIFACT_DIR)) {}

  // A private home, settings, engine folder and site for each test.
  std::map<std::string, std::string> environment() {
    auto variables = desktop_environment();
    variables.insert({{"XDG_CONFIG_HOME", tmp / "config"},
                      {"BRENVOX_SYSTEM_DIR", tmp / "system"},
                      {"BRENVOX_DATA_DIR", tmp / "site"}});
    return variables;
  }

  // The demonstration site, made as ./run.sh makes it, with an operator
  // whose password is current (a new operator's counts as expired under
  // the demonstration company's rules until the first login changes it).
  void make_site() {
    const int status = run_to_end({::brenvox::testing::beside_this_program(TAVREL_ADMIN_PROGRAM), "init", tmp / "site", "--operator", kOperator, "--demo"},
                                  environment(), {}, std::string(kPassword) + "\n", tmp / "init.log", 240s);
    ASSERT_EQ(status, 0) << read_file(tmp / "init.log");
    query("open database Utenti;\nupdate utenti set pwultvar = $now() where user == 'mario';\n");
  }

  // The rows a query finds, through dalrun as the operator.
  std::string query(const std::string& dal) {
    const int status = run_to_end({::brenvox::testing::beside_this_program(DALRUN_PROGRAM), "--host", "Acqua", "--user", kOperator, "--password-stdin"},
                                  environment(), {}, std::string(kPassword) + "\n" + dal, tmp / "query.log", 60s);
    EXPECT_EQ(status, 0) << read_file(tmp / "query.log");
    return read_file(tmp / "query.log");
  }

  // The login's fields typed into the login window that has the keys: the
  // password field has the focus; the user before it, the work area after
  // it in tab order, Enter for OK.
  void type_login() {
    session.keys({"shift+Tab"});
    session.type(kOperator);
    session.keys({"Tab"});
    session.type(kPassword);
    session.keys({"Tab"});
    session.type(kArea);
    session.keys({"Return"});
  }

  // Starts tavrel, logs in with the keyboard and lays the main window over
  // the screen, as a window manager would maximize it; its window id.
  std::string start_and_log_in(pid_t& tavrel) {
    tavrel = session.start({::brenvox::testing::beside_this_program(TAVREL_PROGRAM)}, environment(), tmp / "tavrel.log");
    EXPECT_GT(tavrel, 0);
    // The login, once its checks are done.
    const std::string login = session.wait_for_window("^Controllo Accesso Tavrel$", 30s);
    EXPECT_FALSE(login.empty()) << read_file(tmp / "tavrel.log");
    if (login.empty()) return {};
    session.xdotool({"windowfocus", "--sync", login});
    session.serve(500ms);
    type_login();

    const std::string main_window = session.wait_for_window("^Tavrel", 30s);
    EXPECT_FALSE(main_window.empty()) << read_file(tmp / "tavrel.log");
    if (main_window.empty()) return {};
    // The display has no window manager to maximize it: the test does.
    session.xdotool({"windowmove", "--sync", main_window, "0", "0"});
    session.xdotool({"windowsize", "--sync", main_window, "1024", "740"});
    session.xdotool({"windowfocus", "--sync", main_window});
    return main_window;
  }

  // Answers the window with that title, other than `besides`, by keys, as a
  // person would.
  void answer(const std::string& title, const std::vector<std::string>& keys, const std::string& besides = {}) {
    std::string window;
    for (const auto deadline = std::chrono::steady_clock::now() + 20s;
         window.empty() && std::chrono::steady_clock::now() < deadline;) {
      std::istringstream found(session.xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}));
      for (std::string id; std::getline(found, id);)
        if (!id.empty() && id != besides && std::isdigit(static_cast<unsigned char>(id[0]))) window = id;
      if (window.empty()) session.serve(200ms);
    }
    ASSERT_FALSE(window.empty()) << "no window titled " << title << ": " << read_file(tmp / "tavrel.log");
    session.xdotool({"windowfocus", "--sync", window});
    session.keys(keys);
  }
};

}  // namespace tavrel::shell::desktop_testing
