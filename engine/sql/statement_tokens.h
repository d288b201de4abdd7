// The reader of one SQL statement's tokens at run time. A statement stays
// in code-stream form until it runs; its DAL operands (literals, variables,
// calls) have then been evaluated into the statement's argument frame in
// token order, and each operand token stands for the next of them. The
// reader walks the tokens, hands out the operand values in that order and
// can be rewound to a saved position (a query block reads its FROM list
// before its select list). The interpreter supplies the operands and the
// variable lookup; tests supply their own.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/compiler/keywords.h"
#include "engine/values/value.h"

namespace brenvox::sql {

class StatementTokens {
 public:
  // The operand at index (borrowed; it lives as long as the statement
  // runs), or null after an error has been raised.
  using OperandSource = std::function<const ValueRecord*(std::uint32_t index)>;
  // The value of the DAL variable of that name, or null when there is none.
  using VariableLookup = std::function<const ValueRecord*(const char* name)>;

  struct Position {
    const std::uint8_t* token = nullptr;
    std::uint32_t operand = 0;
  };
  // Reads a data-type keyword with its size at the position and moves the
  // position past it; 0 after raising.
  using TypeReader = std::function<TypeWord(Position& at)>;

  StatementTokens(const std::uint8_t* stream, OperandSource operands, VariableLookup variables,
                  TypeReader types = nullptr);

  std::uint8_t kind() const { return p_[0]; }
  // Kind of the token ahead tokens after the current one.
  std::uint8_t peek_kind(unsigned ahead = 1) const;
  bool at(std::uint8_t k) const { return p_[0] == k; }
  bool at_end() const { return p_[0] == tok::kEnd; }
  // The text of a name token (kinds 3, 5 and 7).
  const char* text() const { return reinterpret_cast<const char*>(p_ + 1); }
  void skip();
  // Skips the current token when it has that kind.
  bool accept(std::uint8_t k);
  // As accept, but a token of another kind is a syntax error: false after
  // raising it.
  bool expect(std::uint8_t k);
  // Raises the syntax error "Incorrect syntax near" the current token.
  void raise_syntax_error() const;
  // Whether the current token stands for an operand value.
  bool at_operand() const;
  // Skips the operand token and borrows its value; null after raising.
  const ValueRecord* take_operand();
  // As take_operand, for an operand that becomes a literal whose value the
  // compile does not read; source is its number for tag_parameter
  // (statement_parameters.h).
  const ValueRecord* take_parameter(std::uint32_t& source);
  // Borrows the value of the statement's operand at index without moving;
  // null after raising.
  const ValueRecord* operand_at(std::uint32_t index) const { return operands_(index); }
  const ValueRecord* variable(const char* name) const;
  // As variable, for a value that becomes a literal (see take_parameter).
  const ValueRecord* variable_parameter(const char* name, std::uint32_t& source) const;
  // The data type at the current token (a type keyword); 0 after raising.
  // The operands it takes (a size, a precision, a scale) are pinned.
  TypeWord read_type();

  Position position() const { return {p_, operand_}; }
  void rewind(Position at) {
    p_ = at.token;
    operand_ = at.operand;
  }
  std::uint32_t operand_index() const { return operand_; }
  void set_operand_index(std::uint32_t index) { operand_ = index; }

 private:
  void pass_lines();

  const std::uint8_t* p_;
  std::uint32_t operand_ = 0;
  OperandSource operands_;
  VariableLookup variables_;
  TypeReader types_;
};

// A token that stands for an operand value: placeholders and literals.
bool is_operand_token(std::uint8_t kind);
// A name token: a plain, object or column name.
bool is_name_token(std::uint8_t kind);

}  // namespace brenvox::sql
