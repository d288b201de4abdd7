// The stored definition text of CREATE statements across submitted chunks,
// and the session option that follows every SELECT with a row-count wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compiler/driver.h"
#include "engine/compiler/dump.h"
#include "engine/compiler/literal.h"
#include "engine/compiler/nodes.h"

namespace brenvox {
namespace {

class SqlSession : public CompileSession {
 public:
  explicit SqlSession(std::uint32_t options = 0) : options_(options) {}
  void record_error(int code, std::uint16_t, const char*, const char*) override {
    codes.push_back(code);
  }
  std::uint32_t option_word() const override { return options_; }
  std::vector<int> codes;

 private:
  std::uint32_t options_;
};

struct Part {
  ValueRecord* value;
  std::string text;
};

// Compiles the chunks and answers the dump, or "error N".
std::string compile_sql(const std::vector<Part>& parts, std::uint32_t options = 0) {
  SqlSession session(options);
  CompileFrame frame;
  SubmittedText** link = &frame.text;
  for (const Part& p : parts) {
    *link = submitted_text_new(p.text.data(), p.text.size(), p.value);
    link = &(*link)->next;
  }
  int rc = dal_compile(session, frame);
  std::string out = rc == 0 ? dump_program(frame.first) : "error " + std::to_string(rc);
  program_free(frame);
  return out;
}

// The text stored with the first node of kind 7.
std::string stored_text(const std::vector<Part>& parts) {
  std::string dump = compile_sql(parts);
  std::size_t at = dump.find(" text ");
  if (at == std::string::npos) return dump;
  if (dump.compare(at + 6, 4, "none") == 0) return "none";
  std::size_t end = dump.find(">\n", at) + 1;  // the text may hold line breaks
  return dump.substr(at + 6, end - at - 6);
}

TEST(StatementText, WholeStatementInOneChunk) {
  EXPECT_EQ(stored_text({{nullptr, "print 1;\ncreate   view v as select a\n from t;\nprint 2;"}}),
            "<create view v as select a\n from t;>");
}

TEST(StatementText, KeptWholeAcrossChunks) {
  const std::string whole = "<create rule r on t as a > 1 and b < 'x';>";
  // Split inside the definition, right after the kind word, and inside a name.
  EXPECT_EQ(stored_text({{nullptr, "create rule r on t as a >"}, {nullptr, " 1 and b < 'x';"}}),
            whole);
  EXPECT_EQ(stored_text({{nullptr, "create rule"}, {nullptr, " r on t as a > 1"},
                         {nullptr, " and b < 'x';"}}),
            whole);
  EXPECT_EQ(stored_text({{nullptr, "create rule r on t as a"}, {nullptr, " > 1 and b < 'x';"},
                         {nullptr, "print 1;"}}),
            whole);
  EXPECT_EQ(stored_text({{nullptr, "create default d on t.c as 0"}, {nullptr, ";"}}),
            "<create default d on t.c as 0;>");
}

TEST(StatementText, AbsentWhenASubmittedValueStandsInside) {
  // The value's text form is unknown to the source; no partial definition.
  EXPECT_EQ(stored_text({{nullptr, "create view v as select a from t where b ="},
                         {literal_integer(5), ";"}}),
            "none");
}

TEST(StatementText, EachCreateHasItsOwn) {
  std::string dump = compile_sql({{nullptr, "create variable integer a = 1;\ncreate table t (a integer);"
                                        "create variable char(2) b;"}});
  EXPECT_NE(dump.find("text <create variable integer a = 1;>"), std::string::npos) << dump;
  EXPECT_NE(dump.find("text <create variable char(2) b;>"), std::string::npos) << dump;
}

TEST(SelectOptions, ExtractWaitAfterEverySelectWhenTheSessionAsks) {
  constexpr std::uint32_t kExtractAll = 1u << 30;
  EXPECT_EQ(compile_sql({{nullptr, "select a from t;"}}),
            "#0 L1 24(sql)/57(select) attr 65535,1 [line(1) SELECT column(a) FROM object(t) end]\n#1 L1 5(end)\n");
  EXPECT_EQ(compile_sql({{nullptr, "select a from t into c;"}}, kExtractAll),
            "#0 L1 24(sql)/57(select) attr 12,1 [line(1) SELECT column(a) FROM object(t) INTO name(c) end]\n"
            "#1 L1 8(apart-statement)/64(cursor-status) [INTO name(c) end]\n#2 L1 5(end)\n");
}

}  // namespace
}  // namespace brenvox
