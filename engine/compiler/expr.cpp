/*
 * Compiles expressions and data types by recursive descent, one function per precedence level:
 * conditions call comparisons, which call arithmetic, which ends in operands. In compile mode the
 * operands emit their nodes first and the operator follows, so the node list is in postfix order;
 * in record mode the operator and name nodes are skipped. Both modes walk the same grammar over
 * the shared current token, so a change to the parsing affects both. Nested expressions share a
 * depth counter in the top context, and only the outermost one leaves a placeholder in the stream.
 */
#include "engine/compiler/expr.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/literal.h"

namespace brenvox {

namespace {

// Must run after both operands have been compiled, because the node refers to them only by its
// position in the list.
void emit_operator(std::uint8_t kind, std::uint32_t word) {
  if (record_mode()) return;
  emit_node_owned(kind, word, 0);
}

void emit_null_value() {
  if (!record_mode()) emit_node_ptr(node::kLiteral, 0, 0);
}

// Arguments of a call: conditions, an empty one standing for NULL.
std::uint16_t compile_arguments() {
  std::uint16_t count = 0;
  for (;;) {
    if (token_starts_operand(current_token().kind))
      compile_condition();
    else
      emit_null_value();
    ++count;
    if (!current_is(tok::kComma) || compile_failed()) return count;
    compile_accept();
  }
}

// A cast covers just the signed operand after the type: INTEGER a + b gives a, cast, b, add. Size
// expressions are compiled before the operand, so their nodes come first and the cast node carries
// their count.
void compile_cast() {
  if (record_mode()) {
    compile_type_spec(1);
    compile_signed_operand();
    return;
  }
  CompileContext context;
  // With a separate context on top, the type is collected in its own stream instead of the
  // enclosing statement's. The stream has to be taken before the pop, while that context is still
  // current.
  compile_context_push(context);
  compile_stream_restart();
  unsigned sizes = compile_type_spec(1);
  std::uint8_t* spec = compile_take_stream();
  compile_context_pop();
  compile_signed_operand();
  emit_node_owned(node::kCast, as_operand(spec), sizes);
}

// A size opened by "[" or "(" in the column form; the closer to expect, or
// 0 when there is none.
std::uint8_t column_open(bool required) {
  if (current_is(tok::kLBracket)) {
    compile_accept();
    return tok::kRBracket;
  }
  if (current_is(tok::kLParen)) {
    // A parenthesis is turned into a bracket as it is accepted, so both spellings continue as one
    // form. The real closer is returned because the source must still close with the matching
    // character.
    compile_expect_as(tok::kLParen, tok::kLBracket);
    return tok::kRParen;
  }
  // Reached only when no opener is present, so this reports the error and the caller then sees 0
  // and reads no size.
  if (required) compile_expect(tok::kLBracket);
  return 0;
}

void column_close(std::uint8_t closer) {
  if (closer == tok::kRBracket)
    compile_expect(tok::kRBracket);
  else
    compile_expect_as(tok::kRParen, tok::kRBracket);
}

// Precision and optional scale of the column form.
unsigned column_precision_scale(bool required) {
  std::uint8_t closer = column_open(required);
  if (closer == 0) return 0;
  unsigned n = 1;
  compile_arith_expression();
  if (current_is(tok::kComma)) {
    compile_accept();
    compile_arith_expression();
    ++n;
  }
  column_close(closer);
  return n;
}

unsigned dal_size() {
  if (!current_is(tok::kLBracket)) return 0;
  compile_accept();
  compile_arith_expression();
  compile_expect(tok::kRBracket);
  return 1;
}

}  // namespace

// ---- brackets ----

unsigned expression_open() {
  // With no suppression this just deepens the current expression. Under suppression, LOCAL lifts
  // one level for the length of the expression, and the returned 1 lets the close put it back.
  CompileState& s = compile_state();
  if (s.suppression == 0) {
    if (s.top != nullptr) ++s.top->depth;
    return 0;
  }
  if (!current_is(tok::kSecondary, sec::kLocal)) return 0;
  --s.suppression;
  if (s.suppression == 0 && s.top != nullptr) ++s.top->depth;
  compile_accept();
  return 1;
}

// Must be paired with expression_open and given its result. For a plain a = b the condition raises
// depth to 1 and each arithmetic side goes to 2 and back, so only the final close reaches 0 and
// appends a placeholder. The depth test comes before suppression is restored, otherwise a LOCAL
// expression would never get one.
void expression_close(unsigned lowered, std::uint8_t placeholder_kind) {
  CompileState& s = compile_state();
  if (s.suppression == 0 && s.top != nullptr && s.top->depth > 0 && --s.top->depth == 0)
    compile_append_placeholder(placeholder_kind);
  s.suppression += lowered;
}

bool token_starts_operand(std::uint8_t kind) { return token_starts_expression(kind); }

// ---- conditions ----

void compile_condition() {
  unsigned lowered = expression_open();
  compile_factor();
  compile_and_tail();
  compile_or_tail();
  expression_close(lowered);
}

// NOT applies to the whole comparison: NOT a = b emits a, b, equal, not.
void compile_factor() {
  bool negated = current_is(tok::kNot);
  if (negated) compile_accept();
  compile_comparison();
  if (negated) emit_operator(node::kUnary, opword::kNot);
}

void compile_and_tail() {
  while (current_is(tok::kAnd) && !compile_failed()) {
    compile_accept();
    compile_factor();
    emit_operator(node::kBinary, opword::kAnd);
  }
}

// OR and XOR share one level and group to the left, while AND binds tighter: a OR b AND c gives a,
// b, c, and, or. The operator word is chosen before the token is accepted, since accepting moves
// on to the next one.
void compile_or_tail() {
  while ((current_is(tok::kOr) || current_is(tok::kXor)) && !compile_failed()) {
    std::uint32_t word = current_is(tok::kOr) ? opword::kOr : opword::kXor;
    compile_accept();
    compile_factor();
    compile_and_tail();
    emit_operator(node::kBinary, word);
  }
}

// Takes at most one comparison. In a < b < c the second operator is left as the current token for
// the caller to deal with.
void compile_comparison() {
  compile_arith_expression();
  std::uint32_t word = 0;
  if (token_compare_operator(current_token().kind, &word)) {
    compile_accept();
    compile_arith_expression();
    emit_operator(node::kBinary, word);
  } else if (current_is(tok::kIs)) {
    compile_accept();
    word = opword::kIsNull;
    if (current_is(tok::kNot)) {
      compile_accept();
      word = opword::kIsNotNull;
    }
    compile_expect(tok::kNull);
    emit_operator(node::kUnary, word);
  }
}

// ---- arithmetic ----

void compile_arith_expression() {
  unsigned lowered = expression_open();
  compile_unary();
  compile_multiplicative_tail();
  compile_additive_tail();
  expression_close(lowered);
}

// The bitwise operators sit on the same level as plus and minus and group to the left, so a + b &
// c means (a + b) & c. The failure test stops the loop once an error is set.
void compile_additive_tail() {
  std::uint32_t word = 0;
  while (!compile_failed() && token_arith_operator(current_token().kind, &word)) {
    compile_accept();
    compile_unary();
    compile_multiplicative_tail();
    emit_operator(node::kBinary, word);
  }
}

void compile_multiplicative_tail() {
  std::uint32_t word = 0;
  while (!compile_failed() && token_mul_operator(current_token().kind, &word)) {
    compile_accept();
    compile_unary();
    emit_operator(node::kBinary, word);
  }
}

void compile_unary() {
  // Parentheses, call arguments and size expressions all recurse through here, so this one guard
  // bounds the nesting depth. When it refuses, nothing is consumed.
  NestingGuard guard;
  if (!guard.ok()) return;
  if (token_is_type_keyword(current_token().kind))
    compile_cast();
  else
    compile_signed_operand();
}

std::uint16_t compile_expression_list() {
  // A leading comma counts as a list whose first value is NULL, so ",1" gives 2, while a token
  // that starts neither gives 0.
  if (!token_starts_operand(current_token().kind) && !current_is(tok::kComma)) return 0;
  return compile_arguments();
}

// ---- operands ----

void compile_signed_operand() {
  std::uint32_t word = 0;
  if (!token_unary_operator(current_token().kind, &word)) return compile_operand();
  compile_accept();
  compile_operand();
  // Unary plus is parsed but leaves no node, as the operand's value already stands.
  if (word != opword::kUnaryPlus) emit_operator(node::kUnary, word);
}

void compile_operand() {
  const LexerToken& t = current_token();
  if (t.kind == tok::kLParen) {
    compile_accept();
    compile_condition();
    compile_expect(tok::kRParen);
  } else if (token_is_literal(t.kind)) {
    compile_literal();
  } else if (t.kind == tok::kColon) {
    compile_variable_ref();
  } else if (t.kind == tok::kArrow) {
    compile_cursor_column();
  } else if (token_can_be_name(t.kind)) {
    // One token of lookahead tells the three uses of a name apart: an arrow makes it a cursor, a
    // parenthesis a call, and otherwise it is a name or column resolved later.
    if (compile_peek_is(tok::kArrow)) return compile_cursor_column();
    if (compile_peek_is(tok::kLParen)) return compile_call();
    if (!record_mode()) emit_node_text(node::kNameOrColumn, t.text);
    compile_name(tok::kName);
  } else {
    compile_syntax_error(err::kIncorrectSyntax);
  }
}

void compile_literal() {
  LexerToken& t = current_token();
  if (!token_is_literal(t.kind)) return compile_syntax_error(err::kLiteralExpected);
  ValueRecord* v = t.value;
  // The value is detached from the token before it is handed on, so the token and the node never
  // both hold it.
  t.value = nullptr;
  emit_literal_node(v);
  compile_accept();
}

// Returns nonzero when a real node was added and 0 when the emitter gave back the dummy node, or
// when recording with no value.
int emit_literal_node(ValueRecord* value) {
  if (record_mode()) {
    if (value == nullptr) return 0;
    compile_append_placeholder(tok::kValuePlaceholder);
  }
  return emit_node_ptr(node::kLiteral, as_operand(value), 0) != &compile_state().dummy;
}

void compile_variable_ref() {
  compile_accept();
  const LexerToken& t = current_token();
  if (!token_can_be_name(t.kind)) return compile_syntax_error(err::kIdentifierExpected);
  if (!record_mode()) emit_node_text(node::kVariable, t.text);
  compile_name(tok::kName);
}

void compile_cursor_column() {
  bool nodes = !record_mode();
  if (token_can_be_name(current_token().kind))
    compile_name_literal();
  else
    emit_null_value();
  compile_expect(tok::kArrow);
  const LexerToken& t = current_token();
  if (t.kind == tok::kColon)
    compile_variable_ref();
  else if (token_is_literal(t.kind))
    compile_literal();
  else if (token_can_be_name(t.kind))
    compile_name_literal();
  else
    compile_syntax_error(err::kIdentifierExpected);
  if (nodes) emit_node(node::kCursorColumn);
}

void compile_name_literal() {
  emit_name_literal_node(current_token().text);
  compile_name(tok::kName);
}

void emit_name_literal_node(const char* name) {
  ValueRecord* v = literal_name(name);
  if (v == nullptr) return compile_out_of_memory();
  if (record_mode()) compile_append_placeholder(tok::kValuePlaceholder);
  emit_node_ptr(node::kLiteral, as_operand(v), 0);
}

void compile_call() {
  char name[kNameBuffer];
  // The name is copied first because the current token will have moved on by the time the call
  // node is emitted after its arguments.
  copy_name31(name, current_token().text);
  compile_name(tok::kName);
  compile_expect(tok::kLParen);
  // Empty parentheses are handled here because compile_arguments counts a missing argument as NULL
  // and would return 1.
  std::uint16_t count = current_is(tok::kRParen) ? 0 : compile_arguments();
  compile_expect(tok::kRParen);
  if (!record_mode()) emit_node_name(name, count);
}

// The caller owns the malloc'd copy. On failure the error is already reported and null comes back.
char* name_copy(const char* name) {
  std::size_t n = std::strlen(name) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy == nullptr) {
    compile_out_of_memory();
    return nullptr;
  }
  std::memcpy(copy, name, n);
  return copy;
}

// ---- data types ----

unsigned compile_type_spec(int form) {
  const LexerToken& t = current_token();
  if (!token_is_type_keyword(t.kind)) {
    compile_syntax_error(err::kDataTypeExpected);
    return 0;
  }
  // Case numbers are the keyword kinds less the type base, so FLOAT, kind 85, is case 5. In the
  // column form CHAR and the others that take a length require it, while FLOAT and MONEY may omit
  // it.
  switch (t.kind - tok::kTypeFirst) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8:
    case 14: case 15: case 20: case 23: case 24:
      compile_accept();
      return 0;
    case 5:  // FLOAT
      compile_accept();
      if (form == 1) return dal_size();
      return current_is(tok::kLParen) || current_is(tok::kLBracket) ? compile_column_size() : 0;
    case 9: case 12: case 13: case 25: case 27:
      compile_accept();
      return form == 1 ? dal_size() : compile_column_size();
    case 10:  // DECIMAL
      compile_accept();
      return form == 1 ? compile_decimal_size() : column_precision_scale(true);
    case 11:  // MONEY
      compile_accept();
      return compile_money_size(form);
    case 17: case 18:  // OBJNAME, GENERIC
      if (form == 1) {
        compile_accept();
      } else {
        compile_syntax_error(err::kDalOnlyType);
      }
      return 0;
    default:
      compile_syntax_error(err::kDataTypeExpected);
      return 0;
  }
}

// Either part may be left out: [10,2] returns 2, [10] and [,2] return 1, and [] returns 0.
unsigned compile_decimal_size() {
  if (!current_is(tok::kLBracket)) return 0;
  compile_accept();
  unsigned n = 0;
  if (token_starts_operand(current_token().kind)) {
    compile_arith_expression();
    ++n;
  }
  if (current_is(tok::kComma)) {
    compile_accept();
    if (token_starts_operand(current_token().kind)) {
      compile_arith_expression();
      ++n;
    }
  }
  compile_expect(tok::kRBracket);
  return n;
}

unsigned compile_money_size(int form) {
  return form == 1 ? compile_decimal_size() : column_precision_scale(false);
}

unsigned compile_column_size() {
  std::uint8_t closer = column_open(true);
  if (closer == 0) return 0;
  compile_arith_expression();
  column_close(closer);
  return 1;
}

void compile_expect_as(std::uint8_t kind, std::uint8_t replacement) {
  LexerToken& t = current_token();
  if (t.kind == kind) {
    // The kind is changed before the accept so that the accept sees the replacement. On a mismatch
    // the error is reported and the token is still consumed.
    t.kind = replacement;
  } else {
    char expected[16], found[32];
    keyword_text(kind, 0, expected);
    describe_token(t, found);
    compile_error(err::kTokenExpected, t.line, expected, found);
  }
  compile_accept();
}

}  // namespace brenvox
