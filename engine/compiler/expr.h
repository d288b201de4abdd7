// The expression compiler and its operands. In compile mode an expression
// becomes postfix value and operator nodes and the statement's stream gets
// one value placeholder in its place; in record mode (under REMOTE) its
// tokens are recorded instead, literals still becoming nodes.
#pragma once

#include <cstdint>

namespace brenvox {

struct ValueRecord;

// Expression brackets: open returns what must be given back to close.
unsigned expression_open();
void expression_close(unsigned lowered, std::uint8_t placeholder_kind = 9);

bool token_starts_operand(std::uint8_t kind);

void compile_condition();
void compile_factor();
void compile_and_tail();
void compile_or_tail();
void compile_comparison();
void compile_arith_expression();
void compile_unary();
void compile_multiplicative_tail();
void compile_additive_tail();
std::uint16_t compile_expression_list();

// Operands.
void compile_signed_operand();
void compile_operand();
void compile_literal();
int emit_literal_node(ValueRecord* value);
void compile_variable_ref();
void compile_cursor_column();
void compile_name_literal();
void emit_name_literal_node(const char* name);
void compile_call();
char* name_copy(const char* name);

// Data-type specifications: form 1 is the DAL form, 0 the column form.
// Each returns the number of size expressions written.
unsigned compile_type_spec(int form);
unsigned compile_decimal_size();
unsigned compile_money_size(int form);
unsigned compile_column_size();
void compile_expect_as(std::uint8_t kind, std::uint8_t replacement);

}  // namespace brenvox
