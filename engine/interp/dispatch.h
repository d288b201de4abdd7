// The node-kind and opcode handler tables.
#pragma once

#include <cstdint>

#include "engine/compiler/nodes.h"
#include "engine/interp/interp.h"
#include "engine/sql/statement_hooks.h"  // kStatementInFrame
#include "engine/wire/opcodes.h"

namespace brenvox {

// An opcode handler's answer depends on the node kind that called it: a
// step code, or a DBMS connection to pass the statement to.
using OpcodeHandler = std::uintptr_t (*)();
extern OpcodeHandler g_opcodes[op::kCount];

// Node kinds that compute an operand of the statement node after them:
// literal, variable, name, unary and binary operator. Only they see borrowed
// values on the argument stack (see arguments.h).
constexpr std::uint32_t kOperandKinds = 1u << node::kLiteral | 1u << node::kVariable |
                                        1u << node::kNameOrColumn | 1u << node::kUnary |
                                        1u << node::kBinary;
constexpr bool is_operand_kind(std::uint8_t kind) { return kOperandKinds >> kind & 1; }

// Fills both tables; calling it again writes the same values.
void init_dispatch_tables();

// Node-kind handlers.
StatementNode* node_statement();
StatementNode* node_jump();
StatementNode* node_jump_unless_true();
StatementNode* node_case_test();
StatementNode* node_procedure();
StatementNode* node_end();
StatementNode* node_yield();
StatementNode* node_statement_with_text();
StatementNode* node_retry_statement();
StatementNode* node_loop_statement();
StatementNode* node_push_literal();
StatementNode* node_call();
StatementNode* node_return();
StatementNode* node_execute();
StatementNode* node_push_variable();
StatementNode* node_cursor_column();
StatementNode* node_push_name();
StatementNode* node_unary();
StatementNode* node_binary();
StatementNode* node_discard();
StatementNode* node_cast();
StatementNode* node_symbol_test();
StatementNode* node_pass_through();
StatementNode* node_current_connection_statement();
StatementNode* node_sql_statement();
StatementNode* node_local_statement();
StatementNode* node_switch_value();
StatementNode* node_trigger_step();

}  // namespace brenvox
