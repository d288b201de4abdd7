/*
 * Turns submitted text into a chain of statement nodes and holds the state that the statement
 * compilers share. Tokens pass through a window of the current token and up to two lookaheads;
 * compile_accept records the current token in the top context's stream before moving on, while
 * compile_advance drops it. compile_statement picks a compiler by the first tokens and is entered
 * again for blocks and REMOTE. After the first error new reads give the end of the program, which
 * stops the parsers. dal_compile runs the whole course; compile_begin, compile_end and
 * compile_check, in that order, serve nodes emitted without text.
 */
#include "engine/compiler/driver.h"
#include "engine/wire/opcodes.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/dal_statements.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/literal.h"
#include "engine/compiler/sqlcomp.h"
#include "engine/compiler/statements.h"

namespace brenvox {

namespace {

// One static object serves each compilation in turn. begin() overwrites it without freeing
// anything, so one compilation must be released before the next starts.
CompileState state;

CompileState& st() { return state; }

void end_token(LexerToken& t) {
  token_release_value(t);
  token_record_clear(t);
  t.kind = tok::kEnd;
  t.line = st().frame->lexer.line;
}

// Reads the next token that is not a line marker into t, moving from chunk
// to chunk; an error or the end of the text gives the end of program.
void read_token(LexerToken& t) {
  CompileFrame& f = *st().frame;
  token_release_value(t);
  for (;;) {
    // After the first error nothing more is lexed, so the parsing loops see kEnd and stop.
    if (st().first_error != 0 || f.text == nullptr) return end_token(t);
    LexError e{};
    if (lex_next_token(st().session->option_word(), f.lexer, t, &e) == 1) {
      if (t.kind == tok::kLine) continue;
      return;
    }
    token_release_value(t);
    if (e.code != 0) {
      compile_error(e.code, e.line, e.arg);
      return end_token(t);
    }
    // The next pointer must be read before the chunk is freed. The lexer's comment depth is tested
    // when the text runs out, not at each chunk, so a comment may run from one chunk into the
    // next.
    SubmittedText* done = f.text;
    statement_text_chunk_done(*done);
    f.text = done->next;
    submitted_text_free(done);
    lexer_set_source(f.text, f.lexer);
    if (f.text == nullptr && f.lexer.comment_depth > 0)
      compile_error(err::kUnterminatedComment, f.lexer.comment_line);
  }
}

// The window refers to the frame's token records by pointer, so a lookahead needs a record that
// neither the current token nor the other lookahead occupies.
LexerToken* free_record(const LexerToken* a, const LexerToken* b) {
  for (LexerToken& t : st().frame->tokens)
    if (&t != a && &t != b) return &t;
  return nullptr;
}

void free_labels(Label*& list) {
  while (list != nullptr) {
    Label* next = list->next;
    for (LabelReference* r = list->references; r != nullptr;) {
      LabelReference* rn = r->next;
      std::free(r);
      r = rn;
    }
    std::free(list);
    list = next;
  }
}

void free_jump_stack(JumpList*& stack) {
  while (stack != nullptr) {
    JumpList* prev = stack->prev;
    for (JumpList::Entry* e = stack->entries; e != nullptr;) {
      JumpList::Entry* en = e->next;
      std::free(e);
      e = en;
    }
    std::free(stack);
    stack = prev;
  }
}

void reset_state() {
  CompileState& s = st();
  s = CompileState{};
}


void unsupported_statement() { compile_syntax_error(err::kIncorrectSyntax); }

void compile_block() {
  compile_accept();
  compile_statement_list();
  compile_expect(tok::kRBrace);
}

void compile_remote() {
  // REMOTE itself is left out of the stream. The inner statement is compiled with suppression
  // raised, and the count must be back down before the one kRemote node is emitted.
  compile_advance();
  ++st().suppression;
  compile_statement();
  --st().suppression;
  emit_node_expr(node::kRemote, 0, 0);
}

void compile_control_statement(std::uint8_t opcode) {
  compile_accept();
  compile_control_parameters();
  emit_node_expr(node::kStatement, 0, opcode);
}

bool is_secondary(const LexerToken& t, std::uint8_t sub) {
  return t.kind == tok::kSecondary && t.sub == sub;
}

}  // namespace

CompileState& compile_state() { return state; }

// The count rises before the test, so kMaxNesting levels pass and the next one fails. It rises on
// failure too, and the caller must check ok() and go no deeper.
NestingGuard::NestingGuard() : ok_(++compile_state().nesting <= kMaxNesting) {
  if (!ok_) compile_error(err::kCallStackOverflow, current_token().line);
}

// ---- errors ----

void compile_error(int code, std::uint16_t line, const char* text1, const char* text2) {
  if (st().first_error != 0) return;
  st().first_error = code;
  st().session->record_error(code, line, text1 != nullptr ? text1 : "",
                             text2 != nullptr ? text2 : "");
}

void compile_out_of_memory() {
  compile_error(err::kOutOfMemory, st().current != nullptr ? current_token().line : 0);
}

void compile_syntax_error(int code) {
  char text[32];
  // The token is described before compile_accept replaces it. Lookaheads read earlier are still
  // delivered after an error, so up to two more tokens can come before kEnd.
  describe_token(current_token(), text);
  compile_error(code, current_token().line, text);
  compile_accept();
}

// ---- contexts and recording ----

void compile_context_push(CompileContext& context) {
  // In record mode no context is pushed, so nested parsers write to the enclosing stream. The
  // context is linked by address and must stay alive until it is popped.
  if (record_mode()) return;
  context.prev = st().top;
  context.depth = 0;
  codestream_init(context.stream);
  st().top = &context;
}

void compile_context_pop() {
  if (record_mode() || st().top == nullptr) return;
  codestream_free(st().top->stream);
  st().top = st().top->prev;
}

void compile_record(const LexerToken& t) {
  CompileContext* c = st().top;
  // A depth above 0 means that nodes are being emitted for this part, so its tokens stay out of
  // the stream.
  if (c == nullptr || c->depth > 0) return;
  if (t.line != st().last_line) {
    if (!codestream_append_line(c->stream, t.line)) return compile_out_of_memory();
    st().last_line = t.line;
  }
  if (!codestream_append(c->stream, t)) compile_out_of_memory();
}

void compile_append_placeholder(std::uint8_t kind) {
  CompileContext* c = st().top;
  if (c == nullptr || c->depth > 0) return;
  if (!codestream_append_kind(c->stream, kind)) compile_out_of_memory();
}

void compile_stream_restart() {
  if (record_mode()) return;
  if (st().tail != nullptr) st().tail->line = current_token().line;
  if (st().top != nullptr) codestream_free(st().top->stream);
}

std::uint8_t* compile_take_stream() {
  // Null in record mode is no error: the tokens stay with the enclosing statement. Otherwise the
  // caller owns the bytes, which end with kEnd.
  if (record_mode() || st().top == nullptr) return nullptr;
  std::uint8_t* s = codestream_detach(st().top->stream);
  if (s == nullptr) compile_out_of_memory();
  return s;
}

// ---- token window ----

std::uint32_t compile_accept() {
  const LexerToken& t = current_token();
  CompileContext* c = st().top;
  std::uint32_t offset = 0;
  if (c != nullptr && c->depth == 0) {
    if (t.line != st().last_line) {
      if (!codestream_append_line(c->stream, t.line)) compile_out_of_memory();
      st().last_line = t.line;
    }
    // Taken after the line marker, so that it points at the token's kind byte: the first token of
    // an empty stream on a new line is at 3, behind the 3-byte marker. When nothing is recorded
    // the answer is 0.
    offset = codestream_length(c->stream);
    if (!codestream_append(c->stream, t)) compile_out_of_memory();
  }
  compile_advance();
  return offset;
}

void compile_advance() {
  CompileState& s = st();
  // The pointers move, not the tokens. Without a lookahead the current record is overwritten, so a
  // reference from current_token() shows the next token afterwards; with one it still refers to
  // the old record.
  if (s.lookahead1 != nullptr) {
    s.current = s.lookahead1;
    s.lookahead1 = s.lookahead2;
    s.lookahead2 = nullptr;
  } else {
    read_token(*s.current);
  }
}

void compile_expect(std::uint8_t kind, std::uint8_t sub) {
  if (!current_is(kind, sub)) {
    char expected[16], found[32];
    keyword_text(kind, sub, expected);
    describe_token(current_token(), found);
    compile_error(err::kTokenExpected, current_token().line, expected, found);
  }
  // The token is consumed even when it is the wrong one, so the parser moves forward after an
  // error.
  compile_accept();
}

void compile_peek() {
  CompileState& s = st();
  if (s.lookahead1 != nullptr) return;
  s.lookahead1 = free_record(s.current, nullptr);
  read_token(*s.lookahead1);
}

bool compile_peek_is(std::uint8_t kind, std::uint8_t sub) {
  compile_peek();
  return st().lookahead1->kind == kind && st().lookahead1->sub == sub;
}

bool compile_peek2_is(std::uint8_t kind, std::uint8_t sub) {
  CompileState& s = st();
  compile_peek();
  if (s.lookahead2 == nullptr) {
    s.lookahead2 = free_record(s.current, s.lookahead1);
    read_token(*s.lookahead2);
  }
  return s.lookahead2->kind == kind && s.lookahead2->sub == sub;
}

std::uint32_t compile_name(std::uint8_t kind) {
  LexerToken& t = current_token();
  if (!token_can_be_name(t.kind)) {
    char text[32];
    describe_token(t, text);
    compile_error(err::kIdentifierExpected, t.line, text);
    compile_accept();
    return 0;
  }
  // A keyword used as a name is turned into a name token here, so the stream carries its text and
  // not its keyword code.
  t.kind = kind;
  t.sub = 0;
  return compile_accept();
}

const char* current_name_text(char* buffer) {
  const LexerToken& t = current_token();
  if (!token_can_be_name(t.kind)) return nullptr;
  if (buffer != nullptr) {
    copy_name31(buffer, t.text);
    return buffer;
  }
  return t.text;
}

// Replaces the current token instead of adding one before it: the value is released, the record
// rewritten and then accepted, so the stream gets the keyword in place of the original token.
void gen_keyword(std::uint8_t sub) {
  LexerToken& t = current_token();
  token_release_value(t);
  t.kind = tok::kSecondary;
  t.sub = sub;
  t.text[0] = '\0';
  compile_accept();
}

void gen_token(std::uint8_t kind) {
  LexerToken& t = current_token();
  token_release_value(t);
  t.kind = kind;
  t.sub = 0;
  t.text[0] = '\0';
  compile_accept();
}

void gen_name(const char* text) {
  LexerToken& t = current_token();
  token_release_value(t);
  t.kind = tok::kName;
  t.sub = 0;
  copy_name31(t.text, text);
  compile_accept();
}

// ---- labels and jump lists ----

Label* compile_label(const char* name) {
  Label*& list = st().in_procedure ? st().procedure_labels : st().program_labels;
  for (Label* l = list; l != nullptr; l = l->next)
    if (names_differ(l->name, name) == 0) return l;
  // calloc leaves node null, which marks a label that has been referred to but not yet placed.
  auto* l = static_cast<Label*>(std::calloc(1, sizeof(Label)));
  if (l == nullptr) {
    compile_out_of_memory();
    return nullptr;
  }
  copy_name31(l->name, name);
  l->next = list;
  list = l;
  return l;
}

void label_add_reference(Label* label, StatementNode* jump, std::uint16_t line) {
  if (label == nullptr) return;
  auto* r = static_cast<LabelReference*>(std::malloc(sizeof(LabelReference)));
  if (r == nullptr) return compile_out_of_memory();
  *r = LabelReference{label->references, line, jump};
  label->references = r;
}

void resolve_labels() {
  Label*& list = st().in_procedure ? st().procedure_labels : st().program_labels;
  for (Label* l = list; l != nullptr; l = l->next) {
    // New references go to the front of the list, so the line reported is that of the last jump
    // added.
    if (l->references != nullptr && l->node == nullptr)
      compile_error(err::kUnresolvedLabel, l->references->line, l->name);
    for (LabelReference* r = l->references; r != nullptr; r = r->next)
      if (r->jump != nullptr) r->jump->a = as_operand(l->node);
  }
  free_labels(list);
}

void jump_list_push(JumpList** stack) {
  auto* list = static_cast<JumpList*>(std::calloc(1, sizeof(JumpList)));
  if (list == nullptr) return compile_out_of_memory();
  list->prev = *stack;
  *stack = list;
}

void jump_list_add(JumpList* list, StatementNode* jump) {
  if (list == nullptr) return;
  auto* e = static_cast<JumpList::Entry*>(std::malloc(sizeof(JumpList::Entry)));
  if (e == nullptr) return compile_out_of_memory();
  *e = JumpList::Entry{list->entries, jump};
  list->entries = e;
}

void jump_list_pop(JumpList** stack, StatementNode* target) {
  JumpList* list = *stack;
  if (list == nullptr) return;
  for (JumpList::Entry* e = list->entries; e != nullptr; e = e->next)
    e->jump->a = as_operand(target);
  *stack = list->prev;
  // Cut off from the outer lists first, because free_jump_stack follows prev and would free them
  // as well.
  list->prev = nullptr;
  free_jump_stack(list);
}

// ---- name parsers ----

namespace {
// These words can pass as names but begin a following clause, so they are not taken as the
// database name itself.
bool database_name_excluded(const LexerToken& t) {
  return t.kind == tok::kAlias || t.kind == tok::kUser || t.kind == tok::kFor ||
         t.kind == tok::kAs || t.kind == tok::kFrom || token_is_location_clause(t.kind, t.sub);
}

void compile_server_name(int code) {
  const LexerToken& t = current_token();
  if (token_can_be_name(t.kind) && !database_name_excluded(t)) {
    compile_name(tok::kName);
  } else if (token_starts_operand_not_clause(t.kind, t.sub)) {
    compile_arith_expression();
  } else {
    compile_syntax_error(code);
  }
}
}  // namespace

void compile_database_name() { compile_server_name(err::kDatabaseNameExpected); }

void compile_dbms_name() { compile_server_name(err::kDbmsNameExpected); }

void compile_object_name(int code) {
  const LexerToken& t = current_token();
  bool arrow = current_is(tok::kArrow) ||
               (token_can_be_name(t.kind) && compile_peek_is(tok::kArrow));
  if (current_is(tok::kColon)) {
    if (record_mode()) {
      compile_accept();
      compile_name(tok::kName);
      return;
    }
    // The colon and the variable's name are skipped, not recorded; the stream gets one placeholder
    // in their place, and the node carries the name.
    compile_advance();
    if (!token_can_be_name(current_token().kind)) return compile_syntax_error(err::kIdentifierExpected);
    emit_node_text(node::kVariable, current_token().text);
    compile_advance();
    compile_append_placeholder(tok::kObjectPlaceholder);
  } else if (arrow) {
    CompileContext* c = st().top;
    bool nodes = !record_mode() && c != nullptr;
    // Raising depth keeps the cursor, arrow and column out of the stream while nodes are built for
    // them. When it falls back to 0 one placeholder takes their place; inside an outer raised
    // depth none is added.
    if (nodes) ++c->depth;
    if (token_can_be_name(current_token().kind)) {
      if (nodes) emit_name_literal_node(current_token().text);
      compile_name(tok::kName);
    } else if (nodes) {
      emit_node_ptr(node::kLiteral, 0, 0);
    }
    compile_expect(tok::kArrow);
    if (current_is(tok::kColon)) {
      compile_variable_ref();
    } else {
      compile_operand();
    }
    emit_node(node::kCursorColumn);
    if (nodes && --c->depth == 0) compile_append_placeholder(tok::kObjectPlaceholder);
  } else if (token_can_be_name(t.kind)) {
    compile_name(tok::kObjectName);
  } else {
    compile_syntax_error(code);
  }
}

// Takes one to three parts, as in a, a.b, a!b or a!b.c; the separators are tested in that order,
// so a.b!c stops before the exclamation mark.
void compile_qualified_name() {
  compile_object_name(err::kIdentifierExpected);
  if (current_is(tok::kBang)) {
    compile_accept();
    compile_object_name(err::kIdentifierExpected);
  }
  if (current_is(tok::kDot)) {
    compile_accept();
    compile_object_name(err::kIdentifierExpected);
  }
}

// ---- statements ----

void compile_statement() {
  NestingGuard guard;
  if (!guard.ok()) return;
  compile_stream_restart();
  const LexerToken& t = current_token();
  if (is_secondary(t, sec::kCreate)) return ddl_create_statement();
  if (token_can_be_name(t.kind)) {
    compile_peek();
    // Looking one token ahead keeps keywords usable as names: error = 1; is an assignment,
    // although ERROR has its own case in the switch below. BEGIN; and ERROR; are excepted from the
    // call form, since they go to their own statement compilers.
    std::uint8_t next = st().lookahead1->kind;
    if (next == tok::kAssign || next == tok::kIncrement || next == tok::kDecrement)
      return compile_assignment();
    if (next == tok::kLParen || next == tok::kReturning) return compile_call_statement();
    if (next == tok::kSemicolon && !is_secondary(t, sec::kBegin) && !is_secondary(t, sec::kError))
      return compile_call_statement();
  }
  if (token_is_type_keyword(t.kind)) return compile_declare();
  if (t.kind == tok::kSecondary) {
    switch (t.sub) {
      case sec::kError: return compile_error_statement();
      case sec::kVarduneCtl: return compile_control_statement(op::kControlParameters);
      case sec::kRemote: return compile_remote();
      case sec::kGlobal: return compile_declare();
      case sec::kLocal: return compile_assignment();
      case sec::kDrop: return compile_drop();
      case sec::kAdd: return compile_add_user();
      case sec::kRemove: return compile_remove_user();
      case sec::kGrant: return compile_grant();
      case sec::kRevoke: return compile_revoke();
      case sec::kRename: return compile_rename();
      case sec::kAlter: return ddl_alter_statement();
      case sec::kBegin: return compile_transaction(op::kBegin);
      case sec::kServer: return sql_server_statement(true);
      case sec::kTrans: return sql_server_statement(false);
      case sec::kComment: return compile_comment();
      case sec::kZones: return compile_recover();
      case sec::kSuppress: return compile_suppress_index();
      case sec::kBackup: case sec::kCheck: case sec::kMount: case sec::kReorg:
      case sec::kRestore: case sec::kUnmount:
        return compile_maintenance();
      default: return sql_server_call();
    }
  }
  switch (t.kind) {
    case tok::kLBrace: return compile_block();
    // An empty statement gives no node.
    case tok::kSemicolon: return compile_advance();
    case tok::kPrint: return compile_print();
    case tok::kPrintF: return compile_printf();
    case tok::kPrintAll: return compile_printall();
    case tok::kPrintInfo: return compile_printinfo();
    case tok::kPrintRow: return compile_printrow();
    case tok::kPrintCtl: return compile_control_statement(op::kPrintCtl);
    case tok::kErrorCtl: return compile_control_statement(op::kErrorCtl);
    case tok::kDeclare: return compile_declare();
    case tok::kOpen: return compile_open();
    case tok::kClose: return compile_close();
    case tok::kUse: return compile_use();
    case tok::kDescribe: return compile_describe();
    case tok::kFetch: return compile_fetch();
    case tok::kDeselect: return compile_deselect();
    case tok::kCommit: return compile_transaction(op::kCommit);
    case tok::kRollback: return compile_transaction(op::kRollback);
    case tok::kSelect: return sql_select_statement();
    case tok::kInsert: return sql_insert_statement();
    case tok::kUpdate: return sql_update_statement();
    case tok::kDelete: return sql_delete_statement();
    case tok::kExecute: return compile_execute();
    case tok::kSet: return compile_set();
    case tok::kUndeclare: return compile_undeclare();
    case tok::kIf: return compile_if();
    case tok::kWhile: return compile_while();
    case tok::kDo: return compile_do();
    case tok::kFor: return compile_for();
    case tok::kSwitch: return compile_switch();
    case tok::kBreak: return compile_break();
    case tok::kContinue: return compile_continue();
    case tok::kLabel: return compile_label();
    case tok::kGoto: return compile_goto();
    case tok::kProcedure: return compile_procedure();
    case tok::kCall: compile_accept(); return compile_call_statement();
    case tok::kReturn: return compile_return();
    default:
      // Any other word is the name of a dataserver procedure.
      if (token_can_be_name(t.kind)) return sql_server_call();
      return unsupported_statement();
  }
}

void compile_statement_list() {
  // The terminator is left as the current token, because what may end the list differs by caller:
  // a brace for a block, kEnd for the program.
  while (!compile_failed()) {
    std::uint8_t k = current_token().kind;
    if (k == tok::kEnd || k == tok::kRBrace || k == tok::kCase || k == tok::kDefault) return;
    compile_statement();
  }
}

// ---- entry points ----

namespace {

void begin(CompileSession& session, CompileFrame& frame) {
  // The reset comes first, as base_context lives in the state it clears. The token records are
  // cleared without release, so they must hold no values at this point.
  reset_state();
  st().session = &session;
  st().frame = &frame;
  for (LexerToken& t : frame.tokens) token_record_clear(t);
  lexer_reset(frame.lexer);
  compile_context_push(st().base_context);
}

// Frees the text left over after an error and clears frame->text, so a caller that wants to keep
// its text must set it aside, as compile_fragment does. first_error stays for the functions that
// conclude.
void finish() {
  CompileState& s = st();
  if (s.top != nullptr) {
    while (s.top != &s.base_context && s.top != nullptr) s.top = s.top->prev;
    compile_context_pop();
  }
  for (LexerToken& t : s.frame->tokens) token_release_value(t);
  submitted_chain_free(s.frame->text);
  s.frame->text = nullptr;
  lexer_reset(s.frame->lexer);
}

// Frees the labels and jump stacks of the compilation that s holds, and its
// nodes when it failed, and detaches s from its session and frame; answers
// the first error.
int release_compilation(CompileState& s) {
  const int error = s.first_error;
  if (error != 0) {
    node_list_free(s.frame->first);
    s.frame->first = nullptr;
  }
  free_labels(s.program_labels);
  free_labels(s.procedure_labels);
  free_jump_stack(s.break_stack);
  free_jump_stack(s.continue_stack);
  s.session = nullptr;
  s.frame = nullptr;
  s.current = s.lookahead1 = s.lookahead2 = nullptr;
  s.tail = nullptr;
  return error;
}

int conclude() {
  CompileState& s = st();
  // The tail is a node already linked in but not yet filled; marking it kEnd closes the program.
  if (s.first_error == 0) s.tail->kind = node::kEnd;
  return release_compilation(s);
}

}  // namespace

int dal_compile(CompileSession& session, CompileFrame& frame) {
  // A frame that already holds a program is left alone, and its pending text stays unread.
  if (frame.first != nullptr) return 0;
  begin(session, frame);
  CompileState& s = st();
  frame.first = node_new(0);
  if (frame.first == nullptr) {
    session.record_error(err::kOutOfMemory, 0, "", "");
    finish();
    reset_state();
    return err::kOutOfMemory;
  }
  s.tail = frame.first;
  s.current = &frame.tokens[0];
  lexer_set_source(frame.text, frame.lexer);
  read_token(*s.current);
  s.tail->line = s.current->line;

  compile_statement_list();
  // The statement list also stops at a stray brace, CASE or DEFAULT, but at the top level just
  // kEnd may end it.
  if (!current_is(tok::kEnd)) compile_error(err::kMisplacedTerminator, current_token().line);
  // Still being in a procedure means its end was missing. Its labels are resolved before the flag
  // is cleared, because resolve_labels picks its list by that flag; the call below then handles
  // the program's list.
  if (s.in_procedure) {
    char text[32];
    describe_token(current_token(), text);
    compile_error(err::kUnexpectedEnd, current_token().line, text);
    resolve_labels();
    s.in_procedure = false;
  }
  resolve_labels();
  finish();
  return conclude();
}

// No text is attached and no token read: the caller emits nodes directly. After a failure
// compile_end and compile_check can still be run, and compile_check hands back the error.
int compile_begin(CompileSession& session, CompileFrame& frame, std::uint16_t line) {
  begin(session, frame);
  CompileState& s = st();
  frame.first = node_new(line);
  if (frame.first == nullptr) {
    session.record_error(err::kOutOfMemory, line, "", "");
    s.first_error = err::kOutOfMemory;
    return 0;
  }
  s.tail = frame.first;
  s.current = &frame.tokens[0];
  if (line != 0) s.current->line = line;
  return 1;
}

void compile_end() {
  finish();
  if (st().first_error == 0 && st().tail != nullptr) st().tail->kind = node::kEnd;
}

int compile_check() {
  CompileState& s = st();
  // compile_end must have run before this, as the frame pointer is dropped here. A repeated call
  // finds no frame and gives the same error again.
  if (s.frame == nullptr) return s.first_error;
  return release_compilation(s);
}

void program_free(CompileFrame& frame) {
  node_list_free(frame.first);
  frame.first = nullptr;
}

}  // namespace brenvox
