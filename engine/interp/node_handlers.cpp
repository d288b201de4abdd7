// The node-kind handlers: expression nodes push values on the argument
// stack, statement nodes call their opcode handler and drop the values.
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/interp/arguments.h"
#include "engine/interp/builtins.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/execute.h"
#include "engine/interp/frames.h"
#include "engine/interp/operands.h"
#include "engine/interp/procedures.h"
#include "engine/interp/raise.h"
#include "engine/interp/statement_text.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Runs a program's nodes one at a time: a handler reads its node from engine().interp.node, does
// its work and returns the node to run next, itself to run again, or null at the end. Expression
// nodes pass values to later nodes over the session's argument stack. Statement nodes reset the
// operand counter, start the token stream, call the opcode's handler and then drop the stack to
// its base. That handler's answer can choose the next node, so nodes that return themselves leave
// the stack as it is.
constexpr std::uint32_t kOpEqual = opword::kEqual;

StatementNode* current() { return engine().interp.node; }

// Answers the opcode handler's own word, whose meaning depends on the calling node: a connection
// pointer, a small code, or nothing. An opcode beyond the table or with an empty slot raises an
// error and answers 0.
std::uintptr_t call_opcode(std::uint8_t code) {
  OpcodeHandler h = code < op::kCount ? g_opcodes[code] : nullptr;
  if (!h) {
    raise_error(err::kNotImplemented);
    return 0;
  }
  return h();
}

void clear_sqlcode() {
  SessionRecord* s = current_session();
  // The mark protects SQLCODE for one call only: it is reset even when it matches, so the next
  // call clears the code as usual.
  const bool kept = s->reply_warning_node && s->reply_warning_node == s->current_node;
  s->reply_warning_node = nullptr;
  if (kept) return;
  // The record is changed in place: its null flag goes off and its first four bytes become the
  // integer 0. Both pointers are tested because the slot may hold no record.
  if (s->sqlcode && *s->sqlcode) {
    const std::int32_t zero = 0;
    (*s->sqlcode)->null = 0;
    std::memcpy((*s->sqlcode)->data(), &zero, 4);
  }
}

void begin_statement(const std::uint8_t* stream) {
  // The counter is an index from the argument base, so 0 makes the opcode's operands start at the
  // first value of the window.
  current_session()->operand_counter = 0;
  token_start(stream);
}

// TRUE (1) of a value; anything else, NULL or a failed conversion is false.
bool value_is_true(ValueRecord* v) {
  // Takes v over and releases it on each path, so a caller must not use it afterwards. No value at
  // all counts as false.
  if (!v) return false;
  if (v->storage() != SC_BOOLEAN) {
    if (v->is_null()) {
      value_release(v);
      return false;
    }
    // The conversion consumes v, which is why a null result leaves nothing to release.
    v = value_convert(type_word_of(SC_BOOLEAN, 1), v);
    if (!v) return false;
  }
  const bool truth = !v->is_null() && v->data()[0] == 1;
  value_release(v);
  return truth;
}

ValueRecord* calc_unary(std::uint32_t op, ValueRecord* v) { return literal_unary_op(op, v); }
ValueRecord* calc_binary(std::uint32_t op, ValueRecord* l, ValueRecord* r) { return literal_binary_op(op, l, r); }

// Pushes the value of the symbol that the node names (a variable's own
// value borrowed, see arguments.h); false when there is no symbol.
bool push_symbol_value(StatementNode* n) {
  SymbolRecord* sym = symbol_find_cached(name_a(n), n->symbol);
  if (!sym) return false;
  // A variable's value is lent without a copy. Cursors and other symbols go through symbol_value,
  // which may give nothing: then nothing is pushed, but the answer is still true because the
  // symbol exists.
  if (!(sym->kind & kSymCursor) && (sym->kind & (kSymWritable | kSymReadOnly)) && sym->value)
    argument_push_borrowed(current_session()->arguments, sym->value);
  else if (ValueRecord* v = symbol_value(sym))
    argument_push(v);
  return true;
}

// An INTEGER or FLOAT operand, which the operators read without changing.
bool plain_number(const ValueRecord* v) {
  // The whole type word is compared, size included, so a 2-byte integer does not pass and gets
  // copied by operand_for_operator.
  return v->type == type_word_of(SC_SIGNED, 4) || v->type == type_word_of(SC_FLOAT, 8);
}

// A borrowed operand as the operators take it: a plain number is marked lent
// for the operation (read, never reused nor freed); any other value is
// copied, since the general conversions may retype a value in place.
ValueRecord* operand_for_operator(ValueRecord* v, bool borrowed, bool* lent) {
  *lent = false;
  if (!borrowed) return v;
  if (!plain_number(v)) return value_copy(v);
  // Only an owned record is marked, and *lent tells the caller to undo it. In "s + s" the right
  // operand marks the record and the left one finds it marked, so it is restored once.
  if (v->owner == kValueOwned) {
    v->owner = kValueLent;
    *lent = true;
  }
  return v;
}

}  // namespace

StatementNode* node_statement() {
  StatementNode* n = current();
  begin_statement(stream_b(n));
  call_opcode(n->opcode);
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_jump() { return node_a(current()); }

// The condition is popped and used up. NULL and a failed conversion take the jump, just as FALSE
// does.
StatementNode* node_jump_unless_true() {
  StatementNode* n = current();
  return value_is_true(argument_pop()) ? n->next : node_a(n);
}

StatementNode* node_case_test() {
  StatementNode* n = current();
  ValueRecord* test = argument_pop();
  // The switch value is the first one in the window and stays there while the tests of the
  // branches run one after another.
  ValueRecord* sw = get_argument(0, 1);
  bool match = false;
  if (test && sw) {
    // The operator consumes its operands, so it gets a copy of the switch value, which the next
    // test still needs. The test value is used up here, hence the null that makes the later
    // release harmless.
    ValueRecord* r = calc_binary(kOpEqual, value_copy(sw), test);
    test = nullptr;
    match = r && r->storage() == SC_BOOLEAN && !r->is_null() && r->data()[0] == 1;
    value_release(r);
  }
  value_release(test);
  // A match ends the need for the switch value, so it is released and the window emptied before
  // the branch runs. Without a match it is left for the node at a.
  if (match) {
    value_release(get_argument(0, 0));
    argument_drop_to_base();
    return n->next;
  }
  return node_a(n);
}

StatementNode* node_end() {
  SessionRecord* s = current_session();
  // A frame with a return node was entered from another program. Its return node is read before
  // the frame is unlinked and freed, and running goes on there.
  if (s->frames && s->frames->return_node) {
    StatementNode* back = s->frames->return_node;
    ProgramFrame* top = s->frames;
    s->frames = top->next;
    free_program_frame(top);
    return back;
  }
  // With no node to go back to, the program itself is over: the session turns idle and the stop
  // flag ends the runner's loop.
  s->state = kStateIdle;
  engine().interp.stop = 1;
  return nullptr;
}

StatementNode* node_yield() {
  // A nested run must reach its procedure's RETURN, so there the node only passes on. Otherwise
  // the runner stops, and the next node is where the program resumes.
  if (!engine().interp.nested) {
    engine().interp.stop = 1;
    SessionRecord* s = current_session();
    if (s->run_flags & kRunOneBudget) s->run_flags |= kRunStopRequested;
  }
  return current()->next;
}

StatementNode* node_statement_with_text() {
  StatementNode* n = current();
  clear_sqlcode();
  begin_statement(stream_a(n));
  // The handler's word is the connection to send the statement to; 0 means there is nothing to
  // send.
  auto* conn = reinterpret_cast<DbmsConnection*>(call_opcode(n->opcode));
  if (conn) statement_to_server(conn);
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_retry_statement() {
  StatementNode* n = current();
  // Reading the cursor status must not wipe the SQLCODE that an earlier statement left.
  if (n->opcode != op::kCursorStatus) clear_sqlcode();
  begin_statement(stream_b(n));
  // Answer 0 runs this node again while the session is not idle. The stack is not dropped then, so
  // the next attempt finds the same operands, counted from the first again.
  if (call_opcode(n->opcode) == 0 && current_session()->state != kStateIdle) return n;
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_loop_statement() {
  StatementNode* n = current();
  begin_statement(stream_a(n));
  const std::uintptr_t r = call_opcode(n->opcode);
  // 0 goes on, 1 goes to the node at b, and 2 repeats this node with its values kept. Any other
  // answer ends the program.
  switch (r) {
    case 0: argument_drop_to_base(); return n->next;
    case 1: argument_drop_to_base(); return node_b(n);
    case 2: return n;
    default:
      current_session()->state = kStateIdle;
      engine().interp.stop = 1;
      return nullptr;
  }
}

StatementNode* node_push_literal() {
  StatementNode* n = current();
  argument_push_on(current_session()->arguments, value_a(n));
  return n->next;
}

StatementNode* node_call() {
  StatementNode* n = current();
  const char* name = name_a(n);
  // The low 16 bits of b hold the number of arguments that were pushed for the call.
  const std::uint32_t count = static_cast<std::uint32_t>(n->b & 0xFFFF);
  SymbolRecord* sym = symbol_find_cached(name, n->symbol);
  if (is_dal_procedure(sym))
    return call_dal_procedure(sym, n, count);
  // Only a system procedure with a handler can be called from here on. The arguments are popped
  // and released even when the call is refused, so that the stack is as deep as before they were
  // pushed.
  if (!sym || sym->kind < kSymProcedure || !(sym->kind & kSymSystem) || !sym->handler) {
    for (std::uint32_t i = 0; i < count; ++i) value_release(argument_pop());
    if (!sym) raise_error_text(err::kNoSuchSymbol, name);
    else if (sym->kind < kSymProcedure) raise_error_text(err::kSymbolNotExecutable, name);
    else raise_error(err::kNotImplemented);
    return n->next;
  }
  auto handler = reinterpret_cast<BuiltinHandler>(sym->handler);
  ValueListNode* args = nullptr;
  // Arguments come off the stack in reverse, the last one pushed first.
  for (std::uint32_t i = 0; i < count; ++i)
    if (!value_list_push(&args, argument_pop())) {
      for (std::uint32_t j = i + 1; j < count; ++j) value_release(argument_pop());
      raise_error(err::kOutOfMemory);
      return n->next;
    }
  argument_push(handler(args));
  return n->next;
}

StatementNode* node_execute() {
  StatementNode* n = current();
  begin_statement(stream_b(n));
  const int pushed = exec_execute();
  argument_drop_to_base();
  // A nonzero answer means that a new program frame is on top. Its return node is set here, and
  // node_end comes back to it when that program ends.
  if (!pushed) return n->next;
  ProgramFrame* frame = current_session()->frames;
  frame->return_node = n->next;
  return frame->first_statement;
}

StatementNode* node_push_variable() {
  StatementNode* n = current();
  if (!push_symbol_value(n)) raise_error_text(err::kNoSuchSymbol, name_a(n));
  return n->next;
}

StatementNode* node_cursor_column() {
  StatementNode* n = current();
  // The selector was pushed after the cursor name, so it comes off first.
  ValueRecord* selector = argument_pop();
  ValueRecord* cursor_name = argument_pop();
  if (ValueRecord* v = cursor_column_operand(cursor_name, selector)) argument_push(v);
  return n->next;
}

// A name that no symbol has may name a column of the current cursor.
StatementNode* node_push_name() {
  StatementNode* n = current();
  if (push_symbol_value(n)) return n->next;
  SymbolRecord* cursor = symbol_find(true, "$cursor");
  const std::uint32_t ordinal = cursor ? cursor_column_ordinal(cursor, name_a(n)) : 0;
  // Ordinal 0 means no such column, or no current cursor. Only then is the name reported as
  // unknown.
  if (ordinal == 0) {
    raise_error_text(err::kNoSuchSymbol, name_a(n));
  } else if (ValueRecord* v = cursor_column_by_ordinal(cursor, static_cast<std::int32_t>(ordinal))) {
    argument_push(v);
  }
  return n->next;
}

StatementNode* node_unary() {
  StatementNode* n = current();
  argument_push(calc_unary(static_cast<std::uint32_t>(n->a), argument_pop()));
  return n->next;
}

StatementNode* node_binary() {
  StatementNode* n = current();
  SessionRecord* s = current_session();
  bool right_borrowed, left_borrowed, right_lent = false, left_lent = false;
  // The right operand was pushed last and is popped first; swapping the two pops would turn "a -
  // b" into "b - a".
  ValueRecord* right = argument_pop_operand(s->arguments, &right_borrowed);
  ValueRecord* left = argument_pop_operand(s->arguments, &left_borrowed);
  ValueRecord* r = right ? operand_for_operator(right, right_borrowed, &right_lent) : nullptr;
  ValueRecord* l = left ? operand_for_operator(left, left_borrowed, &left_lent) : nullptr;
  ValueRecord* result = calc_binary(static_cast<std::uint32_t>(n->a), l, r);
  // Lent marks come off after the operation ("s + s" lends one record twice).
  if (right_lent) right->owner = kValueOwned;
  if (left_lent) left->owner = kValueOwned;
  argument_push_on(s->arguments, result);
  return n->next;
}

StatementNode* node_discard() {
  value_release(argument_pop());
  return current()->next;
}

StatementNode* node_cast() {
  StatementNode* n = current();
  SessionRecord* s = current_session();
  ValueRecord* v = argument_pop();
  const std::uint32_t sizes = static_cast<std::uint32_t>(n->b);
  const std::uint32_t count = s->arguments ? s->arguments->count : 0;
  const std::uint32_t base = s->arguments ? s->arguments->base : 0;
  // The sizes lie just below the value, which is already popped. With count 5, base 2 and 2 sizes
  // the counter becomes 1, the index of the first size in the window. The test keeps the unsigned
  // subtraction from wrapping.
  s->operand_counter = count - base >= sizes ? count - base - sizes : 0;
  token_start(stream_a(n));
  const TypeWord target = parse_type_keyword(true);
  // The sizes may go only now, because parsing the type reads them from the stack.
  for (std::uint32_t i = 0; i < sizes; ++i) value_release(argument_pop());
  if (!target || s->state == kStateIdle) {
    value_release(v);
    return n->next;
  }
  argument_push(value_convert(target, v));
  return n->next;
}

StatementNode* node_symbol_test() {
  StatementNode* n = current();
  SymbolRecord* sym = symbol_find(false, name_a(n));
  // A cursor is tested by its cursor field, other symbols by whether they hold a record. A record
  // that is NULL still counts as a value.
  const bool has_value = sym && ((sym->kind & kSymCursor) ? sym->cursor != 0 : sym->value != nullptr);
  return has_value ? n->next : node_b(n);
}

StatementNode* node_pass_through() {
  StatementNode* n = current();
  clear_sqlcode();
  begin_statement(stream_b(n));
  statement_to_server(connection_find(current_session(), nullptr));
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_current_connection_statement() {
  StatementNode* n = current();
  clear_sqlcode();
  // The connection is looked up before the opcode runs, so without one the statement is not
  // started; its values are dropped all the same.
  if (!connection_find(current_session(), nullptr)) {
    raise_error(err::kNoConnection);
  } else {
    begin_statement(stream_b(n));
    call_opcode(n->opcode);
  }
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_sql_statement() {
  StatementNode* n = current();
  clear_sqlcode();
  begin_statement(stream_b(n));
  const std::uintptr_t r = call_opcode(n->opcode);
  // This answer is tested before the numbers, so that it is not taken for one of them or for a
  // connection.
  if (r == kStatementInFrame) {
    // A generated program (a row trigger) runs the statement in its frame.
    argument_drop_to_base();
    ProgramFrame* frame = current_session()->frames;
    frame->return_node = n->next;
    return frame->first_statement;
  }
  // 2 repeats the node with its values kept, and a larger word is the connection to send to. 0 and
  // 1 mean that the statement is finished.
  if (r == 2) return n;
  if (r > 2) statement_to_server(reinterpret_cast<DbmsConnection*>(r));
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_local_statement() {
  StatementNode* n = current();
  clear_sqlcode();
  begin_statement(stream_b(n));
  call_opcode(n->opcode);
  argument_drop_to_base();
  return n->next;
}

StatementNode* node_switch_value() {
  StatementNode* n = current();
  // The value is only looked at: it stays on the stack, where node_case_test compares it.
  ValueRecord* v = get_argument(0, 1);
  if (v && v->storage() == SC_CURSOR) {
    raise_error_text(err::kSymbolNotCursor, "$switch");
    return n->next;
  }
  if (SymbolRecord* sw = symbol_find(true, "$switch")) {
    // The copy is made before the old value is released, so the order holds even if both are one
    // record. Without a value on the stack $switch ends up empty.
    ValueRecord* copy = v ? value_copy(v) : nullptr;
    value_release(sw->value);
    sw->value = copy;
  }
  return n->next;
}

}  // namespace brenvox
