// The API call log through the exported client API: what a session's
// caller sends is logged as a script, and the script replays through dalrun
// with the same output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/api/cl/tests/api_fixture.h"
#include "platform/os/tests/beside_this_program.h"

// POSIX leaves the declaration of environ to the program; replay copies the child's environment
// from it.
extern char** environ;

namespace {

// The tests gather what a session prints in output_ and compare it with the log's text or with
// what dalrun prints when it runs that log.
class ApiLogE2e : public ApiTest {
 protected:
  // Runs the program sent so far and writes its items the way dalrun
  // prints them.
  void run(CLHandle h) {
    if (CLExec(h) != 0) return print_error(h);
    for (;;) {
      char buffer[1024];
      // Set anew for each item, because CLGetItem gets their addresses and length is read back as
      // the size of the item.
      uint16_t type = 64, length = 1000, scale = 0, flags = 0;
      const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
      // Result 1 adds an empty line and -5 goes round again. With -2 the loop ends quietly, while
      // other results read the error first.
      if (r == 0 || r == 1) {
        output_ += std::string(buffer, r == 1 ? 0 : length) + "\n";
      } else if (r != -5) {
        if (r != -2) print_error(h);
        return;
      }
    }
  }
  void print_error(CLHandle h) {
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    // This call is logged as well, which is why a failed run leaves a CLGetErr comment in the
    // expected log.
    CLGetErr(h, &code, &code2, t1, t2, msg);
    output_ += "error " + std::to_string(code) + ": " + msg + "\n";
  }
  void send(CLHandle h, const std::string& text) { ASSERT_EQ(CLSend(h, text.c_str(), -1), 0); }

  // The program that turns logging on is sent before the log exists, so the expected logs begin
  // with the text sent after it. The output is cleared to match, since a replay does not repeat
  // that program.
  CLHandle logged_session() {
    CLHandle h = open_session();
    send(h, "vardunectl 7 = 1;");
    run(h);
    output_.clear();
    return h;
  }
  std::filesystem::path log_path(int number) {
    return root_ / "system" / "QUORVANT-SETUP" / ("apilog." + std::to_string(number));
  }
  static std::string read(const std::filesystem::path& p) {
    // Binary mode keeps the CR LF pairs as they are in the file, and the tests compare them.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The text after the two banner lines (whose time stamps vary).
  static std::string after_banners(const std::string& log) {
    // Both banners must be there in this order. Anything else returns a marker followed by the
    // whole log, so the comparison fails and shows what was written.
    const char* kinds[] = {" *** LIBRARY STARTED */\n", " *** LOG INITIALIZED - CLinit. */\n"};
    std::size_t pos = 0;
    for (const char* kind : kinds) {
      const std::size_t end = log.find(kind, pos);
      if (log.compare(pos, 7, "/* *** ") != 0 || end == std::string::npos) return "<no banner>" + log;
      for (std::size_t i = pos + 7; i < end; ++i)
        if (!std::strchr("0123456789/: .", log[i])) return "<bad banner>" + log;
      pos = end + std::strlen(kind);
    }
    return log.substr(pos);
  }

  // dalrun's standard output for a script, run with a system folder of its own.
  std::string replay(const std::filesystem::path& script) {
    const std::filesystem::path system = root_ / "replay-system", out = root_ / "replay.out";
    std::filesystem::create_directories(system);
    std::vector<std::string> env_text;
    // An inherited setting is left out, so the one added below is the only one the child sees.
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "BRENVOX_SYSTEM_DIR=", 19) != 0) env_text.push_back(*e);
    env_text.push_back("BRENVOX_SYSTEM_DIR=" + system.string());
    // These pointers refer into the strings of env_text, which must not grow or change from here
    // until the child is started.
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = ::brenvox::testing::beside_this_program(DALRUN_PATH), file = script.string();
    char* argv[] = {program.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child goes to the file, which is emptied first so that an earlier replay
    // cannot show through.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The output is complete only after the child has ended. Its exit status is not judged, just
    // what it printed.
    waitpid(pid, &status, 0);
    return read(out);
  }

  std::string output_;
};

TEST_F(ApiLogE2e, CallsAreLoggedAsAScriptThatReplays) {
  CLHandle h = logged_session();
  // The text stops after "print " so that the next value takes its place in the middle of the
  // statement.
  send(h, "print 1;\nprint ");
  ASSERT_EQ(CLSendItem(h, 12, 3, 0, 0, "a\"c"), 0);
  send(h, ", ");
  // The first byte is a line feed: logged as hex digits it cannot turn into a line end in the
  // script.
  const unsigned char bytes[] = {0x0A, 0x1B, 0xFF};
  ASSERT_EQ(CLSendItem(h, 13, 3, 0, 0, bytes), 0);
  send(h, ", ");
  ASSERT_EQ(CLSendItem(h, 10, 5, 2, 4, nullptr), 0);  // a NULL DECIMAL
  send(h, ";\n");
  std::string sum = "print 0";
  for (int i = 1; i <= 40; ++i) sum += " + " + std::to_string(i);  // 242 characters
  send(h, sum + ";\n");
  run(h);
  send(h, "print 1/0;\n");
  run(h);  // fails, and reads the error
  send(h, "print 'end';\n");
  run(h);
  EXPECT_EQ(output_, "1\na\"c\n\n\x1B\xFF\n$NULL\n820\nerror -12124: \"API\"@client, line 1: Divide by zero\nend\n");

  const std::string log = read(log_path(1));
  struct stat st{};
  ASSERT_EQ(stat(log_path(1).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Broken once, after the first blank past column 100.
  const std::size_t blank = sum.find(' ', 100);
  const std::string broken = sum.substr(0, blank + 1) + "\n" + sum.substr(blank + 1);
  // Line ends from submitted text appear as CR LF, while the breaks and the lines the log adds
  // itself end in LF alone.
  EXPECT_EQ(after_banners(log),
            "print 1;\r\nprint \"a\"\"c\", 0x0A1BFF, $NULL /* TYPE: 16. */;\r\n" + broken +
                ";\r\n/* CLExec */\ngo\n"
                "print 1/0;\r\n/* CLExec */\ngo\n/* CLGetErr: (-12124, 0) */\n"
                "print 'end';\r\n/* CLExec */\ngo\n");

  // The output includes the error line, so the replay has to fail at the same statement with the
  // same message and then go on.
  EXPECT_EQ(replay(log_path(1)), output_);
}

// No literal is spelled out here: a value logged in a form that reads back differently shows up as
// a difference between the two outputs.
TEST_F(ApiLogE2e, ValuesOfEveryTypeReplayAsTheyRan) {
  CLHandle h = logged_session();
  const unsigned char boolean[] = {1}, smallint[] = {0xFF, 0x85}, integer[] = {0, 1, 0xE2, 0x40},
                      tiny[] = {200}, date[] = {0xEA, 0x07, 12, 14}, time[] = {13, 5, 3, 12},
                      decimal[] = {0x00, 0x12, 0x34, 0x50}, money[] = {0x00, 0x00, 0x12, 0x34, 0x56};
  const float small_float = 1.5f;
  const double big_float = -2.25;
  struct Item {
    uint16_t type, length;
    int16_t scale;
    const void* data;
  } items[] = {
      {1, 1, 0, boolean}, {2, 2, 0, smallint}, {3, 4, 0, integer},   {4, 4, 0, &small_float},
      {5, 8, 0, &big_float}, {20, 1, 0, tiny}, {6, 4, 0, date},      {7, 4, 0, time},
      {10, 7, 2, decimal}, {11, 9, 2, money},  {9, 5, 0, "ab'c "},   {26, 4, 0, "x\"y z"},
      {25, 2, 0, "\x01\x02"},
  };
  // Each value is a program of its own, but they share one log, so a single replay covers them
  // all.
  for (const Item& item : items) {
    send(h, "print ");
    ASSERT_EQ(CLSendItem(h, item.type, item.length, item.scale, 0, item.data), 0) << item.type;
    send(h, ";\n");
    run(h);
  }
  EXPECT_EQ(replay(log_path(1)), output_) << read(log_path(1));
}

TEST_F(ApiLogE2e, PasswordsNeverReachTheLog) {
  CLHandle h = logged_session();
  send(h, "print 'before';\nalter user 'bob' password 'tiger1';\n");
  run(h);
  // The filter is left waiting for an operand when the value arrives, so the placeholder is logged
  // in place of the value.
  send(h, "add user 'amy' password ");
  ASSERT_EQ(CLSendItem(h, 12, 6, 0, 0, "lion22"), 0);
  send(h, ";\n");
  run(h);
  const std::string log = read(log_path(1));
  EXPECT_EQ(log.find("tiger1"), std::string::npos) << log;
  EXPECT_EQ(log.find("lion22"), std::string::npos) << log;
  // The searches above would also pass on an empty log; these two show that the statements were
  // logged around the placeholder.
  EXPECT_NE(log.find("alter user 'bob' password '********';"), std::string::npos) << log;
  EXPECT_NE(log.find("add user 'amy' password '********';"), std::string::npos) << log;
}

TEST_F(ApiLogE2e, PasswordsInAnyFormAndAfterABrokenProgramStayHidden) {
  CLHandle h = logged_session();
  // If the open comment carried over to the next program, the password there would be copied out
  // as comment text. The filter therefore has to start afresh between programs.
  send(h, "print 1; /* never closed\n");
  run(h);
  send(h, "alter user 'bob' password ('tiger1');\n");
  run(h);
  // The first operand is an expression that runs to the comma, so both of its strings are covered
  // by one placeholder. The second begins with a word instead of a quote.
  send(h, "alter user 'cy' password 'pu' + 'ma3', 'dee' password varchar 'ocelot4';\n");
  run(h);
  // The password sits in a string within a string. The nested filter sees password 'lion22', and
  // the quotes of its placeholder are doubled on the way out.
  send(h, "execute 'alter user ''amy'' password ''lion22'';';\n");
  run(h);
  send(h, "execute ");
  // Here the whole statement arrives as a typed value, which is scanned on its own before it is
  // quoted.
  ASSERT_EQ(CLSendItem(h, 12, 32, 0, 0, "alter user x password 'jaguar5'"), 0);
  send(h, ";\n");
  run(h);
  const std::string log = read(log_path(1));
  for (const char* secret : {"tiger1", "ma3", "ocelot4", "lion22", "jaguar5"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
  EXPECT_NE(log.find("execute 'alter user ''amy'' password ''********'';';"), std::string::npos) << log;
}

// The test judges the content of the link's target, which must be the same after a session has
// turned its log on and printed.
TEST_F(ApiLogE2e, ALinkPlantedWhereTheLogGoesIsNotFollowed) {
  const std::filesystem::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "keep\n";
  std::filesystem::create_symlink(victim, root_ / "work" / "apilog.1");
  CLHandle h = open_session();
  send(h, "vardunectl 7 = 1;\nprint 'a';\n");
  run(h);
  EXPECT_EQ(read(victim), "keep\n");
}

TEST_F(ApiLogE2e, ValueSentInPiecesIsLoggedWhole) {
  CLHandle h = logged_session();
  send(h, "print ");
  ASSERT_EQ(CLSendItem(h, 12, 3, 0, 8, "abc"), 0);  // more follows
  ASSERT_EQ(CLSendItem(h, 12, 3, 0, 0, "def"), 0);
  send(h, ", ");
  // The text sent next completes the value, which has to be logged ahead of that text to keep its
  // place before the ";".
  ASSERT_EQ(CLSendItem(h, 12, 2, 0, 8, "gh"), 0);  // its last piece never comes
  send(h, ";\n");
  run(h);
  EXPECT_EQ(output_, "abcdef\ngh\n");
  EXPECT_EQ(after_banners(read(log_path(1))), "print \"abcdef\", \"gh\";\r\n/* CLExec */\ngo\n");
}

TEST_F(ApiLogE2e, LoggingStopsAndEachSessionHasItsOwnFile) {
  CLHandle h = logged_session();
  // The second session never turns its log on, which shows that the setting belongs to one session
  // and not to the process.
  CLHandle other = open_session();
  send(other, "print 'not logged';\n");
  run(other);
  send(h, "print 'logged';\nvardunectl 7 = 0;\n");
  run(h);
  send(h, "print 'after';\n");
  run(h);
  // The program that turns the log off is still logged up to its "go"; the text sent after it is
  // not.
  EXPECT_EQ(after_banners(read(log_path(1))), "print 'logged';\r\nvardunectl 7 = 0;\r\n/* CLExec */\ngo\n");
  EXPECT_FALSE(std::filesystem::exists(log_path(2)));
}

}  // namespace
