// Statement nodes: a compiled DAL program is a singly linked list of them.
// The node kind picks the run-time handler, the opcode the statement; the
// two operands carry what the kind needs (see node_list_free for which
// operand each kind owns).
#pragma once

#include <cstdint>

#include "engine/values/symbol_cache.h"

namespace brenvox {

struct ExpressionPlan;

struct StatementNode {
  StatementNode* next;
  std::uint8_t kind;
  std::uint8_t opcode;
  std::uint16_t line;
  // Run time only: what an assignment's code stream says ("name = value",
  // "name++" or "name--"), read the first time the statement runs: its
  // token here (0: not read yet) and its name (assign_name). The token sits
  // in the header's padding so that a node stays within the allocator's
  // smallest-block classes, which compiling large programs relies on.
  std::uint8_t assign_token;
  // Operand A: a pointer, a number, an operator word, or a statement
  // attribute pair (16-bit count in the low half, 8-bit flag in the third
  // byte). Pointer-sized so that it can hold a pointer on this host.
  std::uintptr_t a;
  // Operand B: usually the node's code stream; for some kinds a node or a
  // count.
  std::uintptr_t b;
  // Run time only: the symbol that the name this node looks up resolved to.
  SymbolCache symbol;
  const char* assign_name;  // inside the node's code stream
  // Run time only: how the interpreter runs this node and the expression
  // nodes after it in one step (see engine/interp/expression_plans.h);
  // one engine block, freed with the node.
  ExpressionPlan* plan;
};
// A larger node leaves glibc's fast bins: compiling slows by a quarter.
static_assert(sizeof(StatementNode) <= 120);

namespace node {
constexpr std::uint8_t kStatement = 0, kJump = 1, kJumpUnlessTrue = 2, kCaseTest = 3;
constexpr std::uint8_t kProcedure = 4, kEnd = 5, kYield = 6, kSourceStatement = 7;
constexpr std::uint8_t kApartStatement = 8, kLoopHead = 9, kLiteral = 10, kCall = 11;
constexpr std::uint8_t kReturn = 12, kExecute = 13, kVariable = 14, kCursorColumn = 15;
constexpr std::uint8_t kNameOrColumn = 16, kUnary = 17, kBinary = 18, kDiscard = 19;
constexpr std::uint8_t kCast = 20, kArgument = 21, kRemote = 22, kSql = 24, kDatabase = 25;
constexpr std::uint8_t kSwitchHead = 26, kTriggerStep = 27;
}  // namespace node

// A trigger step (kind 27) holds one share of its generated program in
// operand A; the interpreter installs the routine that drops a share.
using TriggerStepRelease = void (*)(std::uintptr_t program);
void set_trigger_step_release(TriggerStepRelease release);

// The node kind's name for dumps ("statement", "literal" ...), null for a
// number without one.
const char* node_kind_name(std::uint8_t kind);

inline std::uintptr_t attribute_pair(std::uint16_t count, std::uint8_t flag) {
  return static_cast<std::uintptr_t>(count) | static_cast<std::uintptr_t>(flag) << 16;
}
template <typename T>
T* operand_ptr(std::uintptr_t operand) {
  return reinterpret_cast<T*>(operand);
}
template <typename T>
std::uintptr_t as_operand(T* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// A zeroed node, or null when memory runs out.
StatementNode* node_new(std::uint16_t line);

// Releases what the node owns by its kind (the node itself stays).
void node_free_operands(StatementNode& n);

// Releases every node of a list and what each owns; null is allowed.
void node_list_free(StatementNode* first);

}  // namespace brenvox
