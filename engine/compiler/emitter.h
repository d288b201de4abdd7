// The emitter: the calls that append statement nodes to the list being
// compiled.
#pragma once

#include <cstdint>

#include "engine/compiler/nodes.h"

namespace brenvox {

// Emitter: each fills the tail and appends a fresh one; in record mode or
// after the first error the owned operands are freed and a scratch node is
// returned.
StatementNode* emit_node_expr(std::uint8_t kind, std::uintptr_t attributes, std::uint8_t opcode);
StatementNode* emit_jump(StatementNode* target);
StatementNode* emit_node_value(std::uint8_t opcode, void* block);
StatementNode* emit_node_name(const char* name, std::uintptr_t b);
StatementNode* emit_node_text(std::uint8_t kind, const char* text);
StatementNode* emit_node(std::uint8_t kind);
StatementNode* emit_node_name_expr(std::uint8_t opcode, const char* name);
// A node of that kind owning its operands as the kind says (not in record mode).
StatementNode* emit_node_owned(std::uint8_t kind, std::uintptr_t a, std::uintptr_t b);
StatementNode* emit_node_ptr(std::uint8_t kind, std::uintptr_t a, std::uintptr_t b);
StatementNode* emit_node_stream(std::uint8_t opcode, std::uint8_t* stream);
StatementNode* emit_node_return(std::uint16_t count);
void node_list_extend();

}  // namespace brenvox
