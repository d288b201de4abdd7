// What the run time reads of a statement node's operands, by kind.
#pragma once

#include <cstdint>

#include "engine/compiler/keywords.h"
#include "engine/compiler/nodes.h"

namespace brenvox {

// Reads a node's a and b words as the pointer stored there: another node, a token stream, a name
// or a value. The casts check and copy nothing, so the caller must know from the node's kind which
// reading applies.
struct ValueRecord;

inline StatementNode* node_a(const StatementNode* n) { return reinterpret_cast<StatementNode*>(n->a); }
inline StatementNode* node_b(const StatementNode* n) { return reinterpret_cast<StatementNode*>(n->b); }
inline const std::uint8_t* stream_a(const StatementNode* n) { return reinterpret_cast<const std::uint8_t*>(n->a); }
inline const std::uint8_t* stream_b(const StatementNode* n) { return reinterpret_cast<const std::uint8_t*>(n->b); }
inline const char* name_a(const StatementNode* n) { return reinterpret_cast<const char*>(n->a); }
inline ValueRecord* value_a(const StatementNode* n) { return reinterpret_cast<ValueRecord*>(n->a); }

}  // namespace brenvox
