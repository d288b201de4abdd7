// Walking a statement's code stream and taking its operand values in
// token order.
#include "engine/sql/statement_tokens.h"

#include <string>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/compiler/codestream.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox::sql {

bool is_operand_token(std::uint8_t kind) {
  return kind == tok::kObjectPlaceholder || kind == tok::kValuePlaceholder || token_is_literal(kind);
}

bool is_name_token(std::uint8_t kind) {
  return kind == tok::kName || kind == tok::kObjectName || kind == tok::kColumnName;
}

// Line tokens at the start are passed at once, so kind() and text() see a real token from the
// first call.
StatementTokens::StatementTokens(const std::uint8_t* stream, OperandSource operands, VariableLookup variables,
                                 TypeReader types)
    : p_(stream), operands_(std::move(operands)), variables_(std::move(variables)), types_(std::move(types)) {
  pass_lines();
}

// Keeps the rule that the reader does not rest on a line token; whatever moves p_ forward has to
// call this afterwards.
void StatementTokens::pass_lines() {
  while (p_[0] == tok::kLine) p_ += codestream_token_size(p_);
}

// Stops at the end token, however far ahead is asked. With A, a line token, B and C, a peek of 2
// from A gives C.
std::uint8_t StatementTokens::peek_kind(unsigned ahead) const {
  const std::uint8_t* q = p_;
  for (unsigned i = 0; i < ahead && q[0] != tok::kEnd; ++i) {
    q += codestream_token_size(q);
    while (q[0] == tok::kLine) q += codestream_token_size(q);
  }
  return q[0];
}

// The end token is not passed. The operand counter stays put, so an operand token skipped here
// does not use up its value; take_operand moves both.
void StatementTokens::skip() {
  if (p_[0] == tok::kEnd) return;
  p_ += codestream_token_size(p_);
  pass_lines();
}

bool StatementTokens::accept(std::uint8_t k) {
  if (p_[0] != k) return false;
  skip();
  return true;
}

bool StatementTokens::expect(std::uint8_t k) {
  if (accept(k)) return true;
  raise_syntax_error();
  return false;
}

// The current token as the compiler's syntax errors show one.
void StatementTokens::raise_syntax_error() const {
  std::string near;
  if (at_end()) {
    near = "end of statement";
  } else if (is_name_token(kind())) {
    near = std::string("'") + text() + "'";
  } else if (at_operand()) {
    near = "value";
  } else {
    char word[16];
    // Only a secondary keyword has its second byte passed along; other kinds pass 0.
    keyword_text(kind(), kind() == tok::kSecondary ? p_[1] : 0, word);
    near = word;
  }
  value_raise(err::kIncorrectSyntax, near.c_str());
}

bool StatementTokens::at_operand() const { return is_operand_token(p_[0]); }

// Token and counter have both moved on before the value is fetched, so they stay in step even when
// the operand fails. The value is noted as pinned.
const ValueRecord* StatementTokens::take_operand() {
  skip();
  const std::uint32_t index = operand_++;
  const ValueRecord* value = operands_(index);
  note_operand(*this, index, value, false);
  return value;
}

// Leaves the recorded source unpinned; source is 0 when nothing is recorded or the operand failed.
const ValueRecord* StatementTokens::take_parameter(std::uint32_t& source) {
  skip();
  const std::uint32_t index = operand_++;
  const ValueRecord* value = operands_(index);
  source = note_operand(*this, index, value, true);
  return value;
}

// Moves neither token nor counter. Without a lookup function the name is noted as not found.
const ValueRecord* StatementTokens::variable(const char* name) const {
  const ValueRecord* value = variables_ ? variables_(name) : nullptr;
  note_variable(*this, name, value, false);
  return value;
}

const ValueRecord* StatementTokens::variable_parameter(const char* name, std::uint32_t& source) const {
  const ValueRecord* value = variables_ ? variables_(name) : nullptr;
  source = note_variable(*this, name, value, true);
  return value;
}

TypeWord StatementTokens::read_type() {
  if (!types_) {
    value_raise(err::kNotImplemented);
    return 0;
  }
  // The type reader advances this copy, not the reader itself. If it starts at operand 4 and takes
  // two, at.operand becomes 6, operands 4 and 5 are noted, and the rewind carries on from 6.
  Position at = position();
  const std::uint32_t first = at.operand;
  const TypeWord type = types_(at);
  // A size, precision or scale decides the type, not a value a kept
  // compile could take another execution's in place of.
  for (std::uint32_t index = first; index < at.operand; ++index) note_operand(*this, index, operands_(index), false);
  rewind(at);
  // The type reader may have stopped on a line token.
  pass_lines();
  return type;
}

}  // namespace brenvox::sql
