// The source text of a CREATE statement, which the dataserver stores as the
// definition of a view, rule, default or variable. The capture follows the
// statement across submitted chunks, so a definition sent in several pieces
// is kept whole.
#include <cstdlib>
#include <cstring>

#include "engine/compiler/sqlcomp.h"

namespace brenvox {

namespace {

StatementTextCapture& capture() { return compile_state().capture; }

void append_until(const char* end) {
  StatementTextCapture& c = capture();
  if (c.pos != nullptr && end != nullptr && end > c.pos) c.text.append(c.pos, end);
  c.pos = end;
}

}  // namespace

void ddl_capture_begin(const char* keyword, const char* word) {
  StatementTextCapture& c = capture();
  const LexerState& lexer = compile_state().frame->lexer;
  c = StatementTextCapture{};
  c.active = true;
  c.text = std::string(keyword) + " " + word;
  c.chunk = lexer.chunk;
  c.pos = lexer.pos;
}

void ddl_capture_end() { capture() = StatementTextCapture{}; }

void statement_text_chunk_done(const SubmittedText& chunk) {
  StatementTextCapture& c = capture();
  if (!c.active || c.chunk != &chunk) return;
  append_until(chunk.text + chunk.length);
  c.chunk = chunk.next;
  c.pos = chunk.next != nullptr ? chunk.next->text : nullptr;
  if (chunk.next != nullptr && chunk.next->value != nullptr) c.lost = true;
}

char* ddl_statement_text() {
  StatementTextCapture& c = capture();
  if (!c.active || c.lost) {
    ddl_capture_end();
    return nullptr;
  }
  const LexerState& lexer = compile_state().frame->lexer;
  if (lexer.chunk == c.chunk) {
    append_until(lexer.pos);
  } else if (lexer.chunk != nullptr) {
    ddl_capture_end();
    return nullptr;
  }
  auto* text = static_cast<char*>(std::malloc(c.text.size() + 1));
  if (text == nullptr) {
    compile_out_of_memory();
  } else {
    std::memcpy(text, c.text.data(), c.text.size());
    text[c.text.size()] = '\0';
  }
  ddl_capture_end();
  return text;
}

}  // namespace brenvox
