// The DAL compiler driver: one-pass recursive descent from submitted text to
// a list of statement nodes. This header holds the entry point and the shared
// machinery that every statement compiler uses: the token window, recording
// into code streams, compile contexts, record mode, the first-error rule,
// labels, BREAK/CONTINUE jump lists and the name parsers; the emitter that
// builds the node list is in emitter.h, included here for them.
//
// The compile state is process-wide and not re-entrant: one compilation at a
// time, under the engine's busy flag.
#pragma once

#include <cstdint>
#include <string>

#include "engine/compiler/codestream.h"
#include "engine/compiler/emitter.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/lexunit.h"
#include "engine/compiler/nodes.h"
#include "engine/compiler/submitted_text.h"

namespace brenvox {

// What the compiler needs of the session it compiles for.
class CompileSession {
 public:
  virtual ~CompileSession() = default;
  // The first error of a compilation, with its line and up to two argument
  // texts for the message's "%s" places (empty when unused).
  virtual void record_error(int code, std::uint16_t line, const char* text1,
                            const char* text2) = 0;
  // The session option word (kOptionStringLineBreaks and others).
  virtual std::uint32_t option_word() const = 0;
};

// The parts of a program frame that the compiler uses.
struct CompileFrame {
  SubmittedText* text = nullptr;  // consumed by the compilation
  LexerState lexer{};
  LexerToken tokens[3]{};
  StatementNode* first = nullptr;  // the compiled program
};

// Compiles the frame's text into frame.first: 0, or the first error (the
// frame then has no statement list). Does nothing when the frame already has
// a list.
int dal_compile(CompileSession& session, CompileFrame& frame);

// Releases the frame's statement list.
void program_free(CompileFrame& frame);

// ---- shared machinery for the statement compilers ----

struct CompileContext {
  CompileContext* prev = nullptr;
  unsigned depth = 0;  // open expression brackets compiled into nodes
  CodeStreamBuffer stream;
};

struct LabelReference {
  LabelReference* next;
  std::uint16_t line;
  StatementNode* jump;
};

struct Label {
  Label* next;
  char name[32];
  StatementNode* node;  // first node of the labelled statement
  LabelReference* references;
};

struct JumpList {
  JumpList* prev;
  struct Entry {
    Entry* next;
    StatementNode* jump;
  }* entries;
};

// The source text of the statement being compiled, kept for the stored
// definition of views, rules, defaults and variables: the prefix taken so
// far and where in the submitted chunks it goes on.
struct StatementTextCapture {
  bool active = false;
  bool lost = false;  // a submitted value stands inside the statement
  std::string text;
  const SubmittedText* chunk = nullptr;
  const char* pos = nullptr;
};

// Called before an exhausted chunk is freed: the capture takes the rest of
// its text and goes on in the next chunk.
void statement_text_chunk_done(const SubmittedText& chunk);

// Deeper nesting of blocks and expressions than this is a compile error.
constexpr unsigned kMaxNesting = 256;

struct CompileState {
  CompileSession* session = nullptr;
  CompileFrame* frame = nullptr;
  LexerToken* current = nullptr;
  LexerToken* lookahead1 = nullptr;
  LexerToken* lookahead2 = nullptr;
  std::uint16_t last_line = 0;
  StatementNode* tail = nullptr;
  CompileContext* top = nullptr;
  CompileContext base_context;  // the program's own, at the bottom of top's chain
  bool in_procedure = false;
  unsigned suppression = 0;  // above 0: record mode
  Label* program_labels = nullptr;
  Label* procedure_labels = nullptr;
  JumpList* break_stack = nullptr;
  JumpList* continue_stack = nullptr;
  int first_error = 0;
  unsigned nesting = 0;
  StatementTextCapture capture;
  StatementNode dummy{};
};

CompileState& compile_state();
inline LexerToken& current_token() { return *compile_state().current; }
inline bool record_mode() { return compile_state().suppression > 0; }
inline bool compile_failed() { return compile_state().first_error != 0; }
inline bool current_is(std::uint8_t kind) { return current_token().kind == kind; }
inline bool current_is(std::uint8_t kind, std::uint8_t sub) {
  return current_token().kind == kind && current_token().sub == sub;
}

// Counts one level of nesting for its lifetime; ok() is false (and the error
// recorded) when the limit is passed.
class NestingGuard {
 public:
  NestingGuard();
  ~NestingGuard() { --compile_state().nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

void compile_context_push(CompileContext& context);
void compile_context_pop();

std::uint32_t compile_accept();
void compile_advance();
void compile_expect(std::uint8_t kind, std::uint8_t sub = 0);
void compile_peek();
bool compile_peek_is(std::uint8_t kind, std::uint8_t sub = 0);
bool compile_peek2_is(std::uint8_t kind, std::uint8_t sub = 0);
std::uint32_t compile_name(std::uint8_t kind);
void compile_syntax_error(int code);
void compile_error(int code, std::uint16_t line, const char* text1 = "", const char* text2 = "");
void compile_out_of_memory();
// Records a token of the top context's stream (line marker first).
void compile_record(const LexerToken& token);
// Appends a placeholder (kind 6 or 9) when the top context records.
void compile_append_placeholder(std::uint8_t kind);
// Empties the top context's stream and gives the tail the current line.
void compile_stream_restart();
std::uint8_t* compile_take_stream();
const char* current_name_text(char* buffer = nullptr);

// item, then one more item after each comma, until a compile error.
template <class Item>
void compile_comma_list(Item item) {
  item();
  while (current_is(tok::kComma) && !compile_failed()) {
    compile_accept();
    item();
  }
}

void gen_keyword(std::uint8_t sub);
void gen_token(std::uint8_t kind);
void gen_name(const char* text);

// Labels of the procedure being compiled, else of the program.
Label* compile_label(const char* name);
void label_add_reference(Label* label, StatementNode* jump, std::uint16_t line);
void resolve_labels();

// BREAK and CONTINUE jump lists.
void jump_list_push(JumpList** stack);
void jump_list_add(JumpList* list, StatementNode* jump);
void jump_list_pop(JumpList** stack, StatementNode* target);

void compile_database_name();
void compile_dbms_name();
void compile_object_name(int code);
void compile_qualified_name();

// The statement dispatcher and statement lists.
void compile_statement();
void compile_statement_list();

// Building programs from generated tokens (no source text).
int compile_begin(CompileSession& session, CompileFrame& frame, std::uint16_t line);
void compile_end();
int compile_check();

}  // namespace brenvox
