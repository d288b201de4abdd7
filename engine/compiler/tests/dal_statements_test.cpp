// Compile errors of declarations, control flow and procedures: the first
// error of each program with its line and message texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/compiler/driver.h"
#include "engine/compiler/dump.h"

namespace brenvox {
namespace {

// A code of 0 doubles as the mark that nothing was recorded, so tests of valid programs check for
// 0 and the recorder uses it to tell whether an error is already held.
struct StatementError {
  int code = 0;
  std::uint16_t line = 0;
  std::string text1, text2;
};

class StatementSession : public CompileSession {
 public:
  void record_error(int code, std::uint16_t line, const char* t1, const char* t2) override {
    // Later errors are dropped, because one mistake can lead to follow-up reports and the tests
    // compare the first. The result also stays across several compiles with the same session. Both
    // texts go into std::string, so they must not be null; an absent text is "".
    if (first.code == 0) first = {code, line, t1, t2};
  }
  std::uint32_t option_word() const override { return 0; }
  StatementError first;
};

std::string compile_dal_statement(const std::string& text, StatementSession& session) {
  CompileFrame frame;
  // The whole program goes in as a single chunk. The length is passed separately, so the text is
  // not measured by its terminator.
  frame.text = submitted_text_new(text.data(), text.size(), nullptr);
  const int rc = dal_compile(session, frame);
  // The dump reads the program's nodes, so it has to be made before program_free. A failed compile
  // answers an empty string, which is how the error test sees that no program came out.
  std::string dump = rc == 0 ? dump_program(frame.first) : "";
  program_free(frame);
  return dump;
}

struct ErrorCase {
  const char* text;
  int code;
  std::uint16_t line;
  const char* text1;
  const char* text2;
};

TEST(DalStatementErrors, FirstErrorWithLineAndTexts) {
  const ErrorCase cases[] = {
      {"integer a,\n select;", -113, 2, "'select'", ""},
      {"undeclare select;", -113, 1, "'select'", ""},
      {"LOCAL x = 1;", -84, 1, "'x'", ""},
      {"i = 1\nprint i;", -10005, 2, "';'", "'print'"},
      {"print 1;\nbreak;", -12430, 2, "", ""},
      {"while 1 {\n  continue;\n  break;\n}\nbreak;", -12430, 5, "", ""},
      {"switch 1 {\n case 1: continue;\n}", -12429, 2, "", ""},
      {"label a: ;\nlabel A: ;", -12431, 2, "A", ""},
      {"print 1;\ngoto nowhere;\nprint 2;", -12438, 2, "nowhere", ""},
      {"procedure p() { label x: ; } end procedure p;\ngoto x;", -12438, 2, "x", ""},
      {"do i++; while i\n", -10005, 2, "';'", "end of program"},
      {"for x;", -84, 1, "'x'", ""},
      {"switch 1 { default: ; case 1: ; }", -10005, 1, "'}'", "'case'"},
      {"procedure p { } end procedure p;", -10005, 1, "'('", "'{'"},
      {"procedure p() {\n}\nend procedure q;", -12437, 3, "p", "'q'"},
      {"procedure p() {\n procedure q() { } end procedure q;\n} end procedure p;", -12427, 2, "", ""},
      {"print 1;\nreturn 1;", -12428, 2, "", ""},
      {"procedure p() {\n print 1;\n", -10005, 3, "'}'", "end of program"},
      {"p(1) returning 3;", -113, 1, "'3'", ""},
  };
  for (const ErrorCase& c : cases) {
    // A new session per case is needed, since the recorder would otherwise still hold the error of
    // the case before.
    StatementSession s;
    EXPECT_EQ(compile_dal_statement(c.text, s), "") << c.text;
    EXPECT_EQ(s.first.code, c.code) << c.text;
    EXPECT_EQ(s.first.line, c.line) << c.text;
    EXPECT_EQ(s.first.text1, c.text1) << c.text;
    EXPECT_EQ(s.first.text2, c.text2) << c.text;
  }
}

TEST(DalStatements, SetAndPlainAssignmentAreTheSame) {
  StatementSession s;
  // Two failed compiles would also compare equal, as both answer "", so the check of the error
  // code afterwards is what proves that the programs compiled.
  EXPECT_EQ(compile_dal_statement("SET x = 1;", s), compile_dal_statement("x = 1;", s));
  EXPECT_EQ(s.first.code, 0);
}

TEST(DalStatements, CallWithAndWithoutParenthesesIsTheSame) {
  StatementSession s;
  const std::string plain = compile_dal_statement("p;", s);
  // The expected text is spelled out once for the plain form; the other two spellings are then
  // compared with it, down to the node numbers.
  EXPECT_EQ(plain, "#0 L1 11(call) call p args 0\n#1 L1 0(statement)/71(returning) [end]\n#2 L1 5(end)\n");
  EXPECT_EQ(compile_dal_statement("p();", s), plain);
  EXPECT_EQ(compile_dal_statement("CALL p;", s), plain);
  EXPECT_EQ(s.first.code, 0);
}

TEST(DalStatements, RemoteRecordsAssignmentAndCallWithoutNodes) {
  StatementSession s;
  EXPECT_EQ(compile_dal_statement("REMOTE x = 1;", s),
            "#0 L1 10(literal) INTEGER 1\n#1 L1 22(remote)/0 [line(1) name(x) '=' ph ';' end]\n#2 L1 5(end)\n");
  // The argument 2 becomes a literal node of its own ahead of the remote node, and ph marks its
  // place in the recorded statement.
  EXPECT_EQ(compile_dal_statement("REMOTE p(2) RETURNING LOCAL x;", s),
            "#0 L1 10(literal) INTEGER 2\n"
            "#1 L1 22(remote)/0 [line(1) name(p) '(' ph ')' RETURNING LOCAL name(x) ';' end]\n#2 L1 5(end)\n");
  EXPECT_EQ(s.first.code, 0);
}

}  // namespace
}  // namespace brenvox
