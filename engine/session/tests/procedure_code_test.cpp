/*
 * Checks that equal procedure bodies share one counted entry and that different ones are kept
 * apart. The tests compile short program texts through procedure_body, which cuts the body nodes
 * out of the compiled program, and hand the nodes to procedure_code_intern. Comparing the returned
 * pointers shows which bodies share an entry, and the reference count shows how many holders it
 * has. An entry is released once for each time it was interned.
 */
#include "engine/session/procedure_code.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/compiler/driver.h"

namespace brenvox {
namespace {

class QuietSession : public CompileSession {
 public:
  void record_error(int code, std::uint16_t, const char*, const char*) override { error = code; }
  std::uint32_t option_word() const override { return 0; }
  int error = 0;
};

// Compiles a program holding one procedure and cuts its body out, as the
// procedure declaration does when it runs.
StatementNode* procedure_body(const std::string& text) {
  QuietSession session;
  CompileFrame frame;
  frame.text = submitted_text_new(text.data(), text.size(), nullptr);
  // ASSERT_EQ works only in functions returning void, so a failed compile is recorded here and the
  // search below goes on, coping with an empty program.
  EXPECT_EQ(dal_compile(session, frame), 0) << text;
  StatementNode* proc = frame.first;
  while (proc != nullptr && proc->kind != node::kProcedure) proc = proc->next;
  if (proc == nullptr) {
    program_free(frame);
    return nullptr;
  }
  StatementNode* last = operand_ptr<StatementNode>(proc->b);
  StatementNode* body = proc->next;
  // The nodes from body to last are unlinked and b no longer refers to them, so program_free does
  // not reach the body being returned.
  proc->next = last->next;
  last->next = nullptr;
  proc->b = 0;
  program_free(frame);
  return body;
}

const char* kLoop =
    "procedure count(n) { integer i = 0;\n while i < n { i++; if i == 3 continue; } }\n"
    "end procedure count;";

TEST(ProcedureCode, SameTextSharesOneBodyUntilTheLastRelease) {
  ProcedureCodeEntry* first = procedure_code_intern("count", procedure_body(kLoop));
  ASSERT_NE(first, nullptr);
  // The name differs only in case and is still expected to find the same entry.
  ProcedureCodeEntry* second = procedure_code_intern("COUNT", procedure_body(kLoop));
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->references, 2u);
  procedure_code_release(first);
  // The body is still alive for the other holder (AddressSanitizer checks).
  EXPECT_EQ(second->references, 1u);
  EXPECT_EQ(second->body->kind, node::kLiteral);
  procedure_code_release(second);
}

TEST(ProcedureCode, DifferentBodiesOfOneNameAreKeptApart) {
  const char* other =
      "procedure count(n) { integer i = 0;\n while i < n { i++; if i == 4 continue; } }\n"
      "end procedure count;";
  // The same nodes with a jump to another position.
  const char* jumped =
      "procedure count(n) { integer i = 0;\n while i < n { i++; if i == 3 break; } }\n"
      "end procedure count;";
  ProcedureCodeEntry* a = procedure_code_intern("count", procedure_body(kLoop));
  ProcedureCodeEntry* b = procedure_code_intern("count", procedure_body(other));
  ProcedureCodeEntry* c = procedure_code_intern("count", procedure_body(jumped));
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(b, c);
  // Lines are part of a body.
  ProcedureCodeEntry* d = procedure_code_intern("count", procedure_body(std::string("\n") + kLoop));
  EXPECT_NE(a, d);
  for (ProcedureCodeEntry* e : {a, b, c, d}) {
    // A count of 1 also shows that d shares no entry with b or c, which the comparisons above
    // leave out.
    EXPECT_EQ(e->references, 1u);
    procedure_code_release(e);
  }
}

TEST(ProcedureCode, EmptyBodiesMatchOnlyEmptyBodies) {
  ProcedureCodeEntry* a = procedure_code_intern("p", nullptr);
  ProcedureCodeEntry* b = procedure_code_intern("p", nullptr);
  // Braces with nothing between them are still expected to differ from a null body.
  ProcedureCodeEntry* c = procedure_code_intern("p", procedure_body("procedure p() { } end procedure p;"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  procedure_code_release(a);
  procedure_code_release(b);
  procedure_code_release(c);
}

}  // namespace
}  // namespace brenvox
