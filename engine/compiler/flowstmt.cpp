// Control flow: IF, WHILE, DO, FOR, FOR EACH, SWITCH, BREAK, CONTINUE, LABEL
// and GOTO. None has a node of its own: each lays jump nodes (kind 1) and
// conditional jumps (kind 2, taken unless the value is TRUE) around the
// nodes of the statements it contains. A target set to the tail is the node
// that follows everything emitted so far.
#include "engine/base/error_codes.h"
#include "engine/compiler/codestream.h"
#include "engine/compiler/dal_statements.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/keywords.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// The tail is the empty node that the next emit call will fill, so its address can serve as a jump
// target before that code exists.
StatementNode* tail() { return compile_state().tail; }

// The target is unknown when the test is emitted, so it starts as 0 and set_target fills it in
// later.
StatementNode* emit_conditional() { return emit_node_ptr(node::kJumpUnlessTrue, 0, 0); }

void set_target(StatementNode* jump, StatementNode* target) { jump->a = as_operand(target); }

// The init and step parts of FOR: one assignment each, as its own node.
void compile_for_assignment() {
  // Starting a fresh stream keeps the assignment's node from picking up tokens of the FOR header.
  compile_stream_restart();
  compile_name(tok::kName);
  compile_assignment_operator();
  emit_node_expr(node::kStatement, 0, op::kAssign);
}

void compile_for_each() {
  jump_list_push(&compile_state().break_stack);
  jump_list_push(&compile_state().continue_stack);
  compile_expect(tok::kEach);
  compile_stream_restart();
  if (!token_can_be_name(current_token().kind))
    compile_syntax_error(err::kIdentifierExpected);
  else
    compile_name(tok::kName);
  std::uint8_t* copy = nullptr;
  if (!record_mode() && compile_state().top != nullptr) {
    // The loop variable's stream is copied before the open node is emitted, because the step node
    // needs its own copy of the same reference.
    copy = codestream_copy_out(compile_state().top->stream);
    if (copy == nullptr) compile_out_of_memory();
  }
  emit_node_expr(node::kDatabase, 0, op::kEachOpen);
  StatementNode* head = emit_node_value(op::kEachStep, copy);
  compile_statement();
  emit_jump(head);
  // The step node is both the loop head and the exit test: its second operand is where control
  // goes when the rows run out, and CONTINUE returns to it.
  head->b = as_operand(tail());
  jump_list_pop(&compile_state().continue_stack, head);
  jump_list_pop(&compile_state().break_stack, tail());
}

// The step is read before the body but must run after it, so jumps reorder them. With all three
// parts present the list is: init, condition, exit test, jump to body, step, jump to condition,
// body, jump to step. The exit test and BREAK lead past the last jump.
void compile_for_loop() {
  CompileState& s = compile_state();
  jump_list_push(&s.break_stack);
  jump_list_push(&s.continue_stack);
  compile_expect(tok::kLParen);
  if (!current_is(tok::kSemicolon)) compile_for_assignment();
  compile_expect(tok::kSemicolon);
  StatementNode* cond = nullptr;
  StatementNode* test = nullptr;
  if (token_starts_operand(current_token().kind)) {
    cond = tail();
    compile_condition();
    test = emit_conditional();
  }
  compile_expect(tok::kSemicolon);
  StatementNode* step = nullptr;
  if (!current_is(tok::kRParen)) {
    StatementNode* to_body = emit_jump(nullptr);
    step = tail();
    compile_for_assignment();
    // Without a condition the step simply runs on into the body, which starts at the next node.
    if (cond != nullptr) emit_jump(cond);
    set_target(to_body, tail());
  }
  compile_expect(tok::kRParen);
  StatementNode* body = tail();
  compile_statement();
  // The body returns to the first part that exists, in the order step, condition, body start, and
  // CONTINUE uses the same target.
  StatementNode* back = step != nullptr ? step : cond != nullptr ? cond : body;
  emit_jump(back);
  jump_list_pop(&s.continue_stack, back);
  if (test != nullptr) set_target(test, tail());
  jump_list_pop(&s.break_stack, tail());
}

// The jump joins the innermost list and gets its target when that list is popped. A misplaced
// statement reports an error but its tokens are still consumed, so parsing stays in step.
void compile_loop_jump(JumpList* list, int misplaced, std::uint8_t keyword) {
  if (list == nullptr) {
    compile_error(misplaced, current_token().line);
  } else {
    jump_list_add(list, emit_jump(nullptr));
  }
  compile_expect(keyword);
  compile_expect(tok::kSemicolon);
}

}  // namespace

void compile_if() {
  compile_expect(tok::kIf);
  compile_condition();
  StatementNode* test = emit_conditional();
  compile_statement();
  if (!current_is(tok::kElse)) return set_target(test, tail());
  compile_expect(tok::kElse);
  // The jump over the ELSE part is emitted before the test gets its target. In the other order a
  // failed test would land on this jump and skip the ELSE body too.
  StatementNode* over = emit_jump(nullptr);
  set_target(test, tail());
  compile_statement();
  set_target(over, tail());
}

void compile_while() {
  CompileState& s = compile_state();
  jump_list_push(&s.break_stack);
  jump_list_push(&s.continue_stack);
  compile_expect(tok::kWhile);
  // Taken before the condition is compiled, so the back jump and CONTINUE both evaluate it again.
  StatementNode* top = tail();
  compile_condition();
  StatementNode* test = emit_conditional();
  compile_statement();
  emit_jump(top);
  set_target(test, tail());
  jump_list_pop(&s.continue_stack, top);
  jump_list_pop(&s.break_stack, tail());
}

void compile_do() {
  CompileState& s = compile_state();
  jump_list_push(&s.break_stack);
  jump_list_push(&s.continue_stack);
  compile_expect(tok::kDo);
  StatementNode* top = tail();
  compile_statement();
  compile_expect(tok::kWhile);
  // CONTINUE in a DO loop goes to the condition at the bottom, not to the top, so the test is
  // still made. The position is known only after the body, which is why the pending jumps are kept
  // in a list.
  StatementNode* cond = tail();
  compile_condition();
  StatementNode* test = emit_conditional();
  compile_expect(tok::kSemicolon);
  emit_jump(top);
  set_target(test, tail());
  jump_list_pop(&s.continue_stack, cond);
  jump_list_pop(&s.break_stack, tail());
}

void compile_for() {
  // Accepts the current token unchecked, so the caller must already have seen FOR.
  compile_accept();
  if (current_is(tok::kLParen)) return compile_for_loop();
  if (current_is(tok::kEach)) return compile_for_each();
  compile_syntax_error(err::kIncorrectSyntax);
}

void compile_switch() {
  CompileState& s = compile_state();
  // Only the break list is pushed, so CONTINUE inside a SWITCH still belongs to the enclosing
  // loop.
  jump_list_push(&s.break_stack);
  compile_expect(tok::kSwitch);
  compile_condition();
  emit_node(node::kSwitchHead);
  compile_expect(tok::kLBrace);
  StatementNode* previous_test = nullptr;
  StatementNode* fall = nullptr;
  while (current_is(tok::kCase) && !compile_failed()) {
    compile_accept();
    // A failed test goes to the next case's value expression, and the last one goes to the discard
    // node. For two cases: head, value 1, test 1, body 1, jump to body 2, value 2, test 2, body 2,
    // jump past the discard.
    if (previous_test != nullptr) set_target(previous_test, tail());
    compile_condition();
    compile_expect(tok::kColon);
    previous_test = emit_node(node::kCaseTest);
    // The previous body falls into this one without testing again.
    if (fall != nullptr) set_target(fall, tail());
    compile_statement_list();
    fall = emit_jump(nullptr);
  }
  if (previous_test != nullptr) set_target(previous_test, tail());
  // Reached only when no case matched. A body that runs off its end jumps past this node into
  // DEFAULT, or to the end when there is none.
  emit_node(node::kDiscard);
  if (current_is(tok::kDefault)) {
    compile_expect(tok::kDefault);
    compile_expect(tok::kColon);
    if (fall != nullptr) set_target(fall, tail());
    compile_statement_list();
  } else if (fall != nullptr) {
    set_target(fall, tail());
  }
  compile_expect(tok::kRBrace);
  jump_list_pop(&s.break_stack, tail());
}

void compile_break() {
  compile_loop_jump(compile_state().break_stack, err::kMisplacedBreak, tok::kBreak);
}

void compile_continue() {
  compile_loop_jump(compile_state().continue_stack, err::kMisplacedContinue, tok::kContinue);
}

void compile_label() {
  compile_expect(tok::kLabel);
  if (token_can_be_name(current_token().kind) && !record_mode()) {
    Label* label = compile_label(current_token().text);
    if (label != nullptr) {
      // The first definition is kept; a repeated label is reported and leaves the stored node
      // alone.
      if (label->node != nullptr)
        compile_error(err::kLabelMultiplyDefined, current_token().line, current_token().text);
      else
        label->node = tail();
    }
  }
  compile_name(tok::kName);
  compile_expect(tok::kColon);
  compile_statement();
}

void compile_goto() {
  compile_expect(tok::kGoto);
  if (token_can_be_name(current_token().kind)) {
    // The label may not be defined yet, so the jump is emitted without a target and registered
    // with the label, along with the line for messages.
    StatementNode* jump = emit_jump(nullptr);
    if (!record_mode()) label_add_reference(compile_label(current_token().text), jump, current_token().line);
  }
  compile_name(tok::kName);
  compile_expect(tok::kSemicolon);
}

}  // namespace brenvox
