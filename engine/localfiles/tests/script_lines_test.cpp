// A script read from a file with CR LF line ends compiles with the same line
// numbers as the same script with LF line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/tests/file_fixture.h"
#include "engine/compiler/driver.h"
#include "engine/localfiles/script_file.h"

namespace brenvox {
namespace {

class LineSession : public CompileSession {
 public:
  void record_error(int, std::uint16_t line, const char*, const char*) override { lines.push_back(line); }
  std::uint32_t option_word() const override { return 0; }
  std::vector<int> lines;
};

// The line of the first compile error of a program text, or 0.
int compile_error_line(const std::string& text) {
  LineSession session;
  CompileFrame frame;
  frame.text = submitted_text_new(text.data(), text.size(), nullptr);
  dal_compile(session, frame);
  program_free(frame);
  return session.lines.empty() ? 0 : session.lines.front();
}

int error_line(const char* name) {
  std::string text;
  EXPECT_EQ(read_script_file(name, nullptr, &text), 1);
  return compile_error_line(text);
}

using ScriptLines = testing::FileFixture;

TEST_F(ScriptLines, CrLfAndLfGiveTheSameErrorLine) {
  const std::string lines[] = {"print 1", "", "print 2", "print (", "print 3"};
  std::string lf, crlf;
  for (const std::string& line : lines) {
    lf += line + "\n";
    crlf += line + "\r\n";
  }
  write_file("lf.dal", lf);
  write_file("crlf.dal", crlf);
  int line = compile_error_line(lf);
  EXPECT_GT(line, 0);
  EXPECT_EQ(error_line("lf.dal"), line);
  EXPECT_EQ(error_line("crlf.dal"), line);
}

}  // namespace
}  // namespace brenvox
