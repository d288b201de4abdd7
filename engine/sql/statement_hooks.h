// What this layer's statement handlers (SELECT, the changes, triggers and
// the data-definition statements) need of the interpreter above it: the
// running statement's tokens and operand values, its name operands, raising
// its errors, and for a trigger program the argument stack, program frames,
// procedure calls and transactions. The interpreter fills the table when it
// sets up its dispatch tables (interp/sql_hooks.cpp); this layer never
// includes the interpreter's headers.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/type_word.h"

namespace brenvox {

struct CursorState;
struct DbmsConnection;
struct StatementNode;
struct SymbolRecord;
struct ValueRecord;

// A statement handler's answer when it pushed a program frame that runs the
// statement; the interpreter goes on in that frame.
constexpr std::uintptr_t kStatementInFrame = 1;

struct StatementHooks {
  // The running statement: its code stream position, node and line.
  const std::uint8_t* (*token)() = nullptr;
  void (*set_token)(const std::uint8_t* token) = nullptr;
  StatementNode* (*node)() = nullptr;
  std::uint16_t (*line)() = nullptr;
  // Tokens and operands at the token pointer (the interpreter's operands.h).
  void (*skip_token)() = nullptr;
  std::uint8_t (*current_token_kind)() = nullptr;
  std::uint8_t (*current_token_sub)() = nullptr;
  TypeWord (*parse_type_keyword)(bool allow_incomplete) = nullptr;
  ValueRecord* (*fetch_operand_value)(int keep) = nullptr;
  int (*fetch_int_operand)(std::int32_t* out) = nullptr;
  ValueRecord* (*fetch_string_operand)(bool allow_empty) = nullptr;
  ValueRecord* (*get_argument)(std::uint32_t n, int keep) = nullptr;
  // Name operands (the interpreter's object_names.h).
  int (*eval_name_operand)(char* name) = nullptr;
  int (*fetch_user_name_operand)(char* user) = nullptr;
  // Raising the running program's errors (the interpreter's raise.h).
  std::uint16_t (*error_location)() = nullptr;
  int (*raise_error_full)(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                          const char* text1, const char* text2, const char* text3) = nullptr;
  int (*raise_error)(ErrorCode code) = nullptr;
  int (*raise_error_text)(ErrorCode code, const char* text) = nullptr;
  int (*raise_error_two_texts)(ErrorCode code, const char* text1, const char* text2) = nullptr;
  // Cursor symbols: the one of that name, and its cursor if active.
  SymbolRecord* (*find_cursor_symbol)(const char* name) = nullptr;
  CursorState* (*active_cursor)(SymbolRecord* symbol) = nullptr;
  // A trigger program's needs.
  int (*argument_push)(ValueRecord* value) = nullptr;
  void (*argument_drop_to_base)() = nullptr;
  bool (*is_dal_procedure)(const SymbolRecord* symbol) = nullptr;
  StatementNode* (*call_dal_procedure)(SymbolRecord* procedure, StatementNode* call, std::uint32_t count) = nullptr;
  // False when the session runs as many nested programs as it may.
  bool (*may_nest_program)() = nullptr;
  int (*push_program_frame)(const char* name) = nullptr;
  void (*queue_transaction_request)(DbmsConnection* connection, std::uint8_t opcode) = nullptr;
  int (*store_row_value)(const CursorState& cursor, std::uint8_t* row, std::uint32_t column,
                         ValueRecord* value) = nullptr;
};

void set_statement_hooks(const StatementHooks& hooks);
const StatementHooks& statement_hooks();

// The calls as the handlers make them, named as in the interpreter. A
// handler's source opens its namespace with `using namespace running;`.
namespace running {
inline const std::uint8_t* statement_token() { return statement_hooks().token(); }
inline void set_statement_token(const std::uint8_t* token) { statement_hooks().set_token(token); }
inline StatementNode* statement_node() { return statement_hooks().node(); }
inline std::uint16_t statement_line() { return statement_hooks().line(); }
inline void skip_token() { statement_hooks().skip_token(); }
inline std::uint8_t current_token_kind() { return statement_hooks().current_token_kind(); }
inline std::uint8_t current_token_sub() { return statement_hooks().current_token_sub(); }
inline TypeWord parse_type_keyword(bool allow_incomplete) {
  return statement_hooks().parse_type_keyword(allow_incomplete);
}
inline ValueRecord* fetch_operand_value(int keep) { return statement_hooks().fetch_operand_value(keep); }
inline int fetch_int_operand(std::int32_t* out) { return statement_hooks().fetch_int_operand(out); }
inline ValueRecord* fetch_string_operand(bool allow_empty) {
  return statement_hooks().fetch_string_operand(allow_empty);
}
inline ValueRecord* get_argument(std::uint32_t n, int keep) { return statement_hooks().get_argument(n, keep); }
inline int eval_name_operand(char* name) { return statement_hooks().eval_name_operand(name); }
inline int fetch_user_name_operand(char* user) { return statement_hooks().fetch_user_name_operand(user); }
inline std::uint16_t error_location() { return statement_hooks().error_location(); }
inline int raise_error_full(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                            const char* text1, const char* text2, const char* text3) {
  return statement_hooks().raise_error_full(code, code2, line, origin, text1, text2, text3);
}
inline int raise_error(ErrorCode code) { return statement_hooks().raise_error(code); }
inline int raise_error_text(ErrorCode code, const char* text) { return statement_hooks().raise_error_text(code, text); }
inline int raise_error_two_texts(ErrorCode code, const char* text1, const char* text2) {
  return statement_hooks().raise_error_two_texts(code, text1, text2);
}
inline SymbolRecord* find_cursor_symbol(const char* name) { return statement_hooks().find_cursor_symbol(name); }
inline CursorState* active_cursor(SymbolRecord* symbol) { return statement_hooks().active_cursor(symbol); }
inline int argument_push(ValueRecord* value) { return statement_hooks().argument_push(value); }
inline void argument_drop_to_base() { statement_hooks().argument_drop_to_base(); }
inline bool is_dal_procedure(const SymbolRecord* symbol) { return statement_hooks().is_dal_procedure(symbol); }
inline StatementNode* call_dal_procedure(SymbolRecord* procedure, StatementNode* call, std::uint32_t count) {
  return statement_hooks().call_dal_procedure(procedure, call, count);
}
inline bool may_nest_program() { return statement_hooks().may_nest_program(); }
inline int push_program_frame(const char* name) { return statement_hooks().push_program_frame(name); }
inline void queue_transaction_request(DbmsConnection* connection, std::uint8_t opcode) {
  statement_hooks().queue_transaction_request(connection, opcode);
}
inline int store_row_value(const CursorState& cursor, std::uint8_t* row, std::uint32_t column, ValueRecord* value) {
  return statement_hooks().store_row_value(cursor, row, column, value);
}
}  // namespace running

}  // namespace brenvox
