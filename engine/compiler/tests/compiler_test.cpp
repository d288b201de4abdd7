/*
 * Runs the compiler from submitted text to finished program. Each case builds a chain of chunks,
 * compiles it under a session that collects the errors, and compares either the dumped node list
 * or the code and line of the error. Further cases cover text split over chunks, typed values
 * between them, and the cursor-status fragment compiled apart from the submitted text.
 */
#include "engine/compiler/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/dump.h"
#include "engine/compiler/statements.h"
#include "engine/values/value.h"

namespace brenvox {
namespace {

struct Recorded {
  int code;
  std::uint16_t line;
  std::string text1, text2;
};

// Keeps every reported error, so a test can prove that only one was recorded. The option word of 0
// keeps session options from adding nodes to the expected programs.
class TestSession : public CompileSession {
 public:
  void record_error(int code, std::uint16_t line, const char* t1, const char* t2) override {
    // Both texts become std::string, so neither pointer may be null.
    errors.push_back({code, line, t1, t2});
  }
  std::uint32_t option_word() const override { return 0; }
  std::vector<Recorded> errors;
};

// Builds a chain of chunks: texts, with a value standing before a chunk's
// text where one is given.
SubmittedText* chain(std::vector<std::pair<ValueRecord*, std::string>> parts) {
  SubmittedText* first = nullptr;
  // Points at the field that receives the next chunk: first the head, then the next field of each
  // new chunk. No special case is needed for the first one, and an empty list answers null.
  SubmittedText** link = &first;
  for (auto& [value, text] : parts) {
    *link = submitted_text_new(text.data(), text.size(), value);
    link = &(*link)->next;
  }
  return first;
}

// Compiles the chain in a fresh frame and answers the dump, or an empty string on an error. The
// dump is taken before program_free releases the nodes it reads.
std::string compile(std::vector<std::pair<ValueRecord*, std::string>> parts,
                    TestSession& session, int* rc = nullptr) {
  CompileFrame frame;
  frame.text = chain(std::move(parts));
  int result = dal_compile(session, frame);
  if (rc != nullptr) *rc = result;
  EXPECT_EQ(frame.text, nullptr);  // the chain is consumed either way
  std::string dump = result == 0 ? dump_program(frame.first) : "";
  if (result != 0) {
    EXPECT_EQ(frame.first, nullptr);
  }
  program_free(frame);
  return dump;
}

std::string compile(const std::string& text, TestSession& session, int* rc = nullptr) {
  return compile({{nullptr, text}}, session, rc);
}

TEST(CompilerDriver, EmptyTextIsOneEndNode) {
  TestSession s;
  EXPECT_EQ(compile("", s), "#0 L1 5(end)\n");
  EXPECT_EQ(compile(std::vector<std::pair<ValueRecord*, std::string>>{}, s), "#0 L0 5(end)\n");
  EXPECT_TRUE(s.errors.empty());
}

TEST(CompilerDriver, OnlyTheFirstErrorIsRecordedAndTheListFreed) {
  TestSession s;
  int rc = 0;
  compile("print 1;\nprint +;\nprint 2;\nprint 3;\nprint (;\n", s, &rc);
  EXPECT_EQ(rc, -84);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].line, 2);
  EXPECT_EQ(s.errors[0].text1, "';'");
}

TEST(CompilerDriver, MisplacedTerminatorAtItsLine) {
  TestSession s;
  int rc = 0;
  compile("print 1;\n\n }", s, &rc);
  EXPECT_EQ(rc, err::kMisplacedTerminator);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].line, 3);
}

TEST(CompilerDriver, ChunksAndSubmittedValuesReadAsOneText) {
  TestSession s;
  std::string whole = compile("PRINT 7;", s);
  // A comment may span two submissions, and a typed value stands where a
  // literal would.
  EXPECT_EQ(compile({{nullptr, "PRINT /* a "}, {nullptr, "comment */ "},
                     {value_new_signed(7, 4), ";"}},
                    s),
            whole);
  // A value inside a comment is dropped.
  EXPECT_EQ(compile({{nullptr, "PRINT /* "}, {value_new_signed(8, 4), "*/ 7;"}}, s), whole);
  EXPECT_TRUE(s.errors.empty());
}

TEST(CompilerDriver, UnterminatedCommentAcrossChunksReportsWhereItBegan) {
  TestSession s;
  int rc = 0;
  compile({{nullptr, "print 1;\n\n/* open"}, {nullptr, "\n\nprint 2;\n"}}, s, &rc);
  EXPECT_EQ(rc, err::kUnterminatedComment);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].line, 3);
}

TEST(CompilerDriver, KeywordsInAnyCase) {
  TestSession s;
  EXPECT_EQ(compile("PrInT x;", s), compile("PRINT x;", s));
}

TEST(CompilerDriver, DeclareAndPlainDeclarationAreTheSame) {
  TestSession s;
  EXPECT_EQ(compile("declare integer a = 1, b;", s), compile("integer a = 1, b;", s));
}

TEST(CompilerDriver, CursorStatusFragment) {
  TestSession s;
  // The frame holds pending text while two fragments are compiled, one for cursor c and one
  // without a name, which has no INTO tokens. Each program is freed before the frame is used
  // again.
  CompileFrame frame;
  frame.text = chain({{nullptr, "print 1;"}});
  EXPECT_EQ(compile_fragment(s, frame, "c"), 0);
  EXPECT_EQ(dump_program(frame.first), "#0 L1 8(apart-statement)/58(cursor-status-into) [INTO name(c) end]\n#1 L1 5(end)\n");
  program_free(frame);
  EXPECT_EQ(compile_fragment(s, frame, ""), 0);
  EXPECT_EQ(dump_program(frame.first), "#0 L1 8(apart-statement)/58(cursor-status-into) [end]\n#1 L1 5(end)\n");
  program_free(frame);
  // Text submitted meanwhile stays for the next program.
  ASSERT_NE(frame.text, nullptr);
  // Compiles the pending text last, which shows that neither the fragments nor program_free
  // consumed it.
  EXPECT_EQ(dal_compile(s, frame), 0);
  program_free(frame);
  EXPECT_TRUE(s.errors.empty());
}

}  // namespace
}  // namespace brenvox
