// DAL procedures at run time: the declaration node cuts the body out of the
// program into a shared body, a call pushes a symbol frame and continues at
// the body's first node, RETURN pops it and continues at the caller's next
// node. Calls never recurse on the host stack.
#pragma once

#include <cstdint>

namespace brenvox {

struct StatementNode;
struct SymbolRecord;
struct ValueRecord;

// Deeper DAL recursion than this ends with -12600 "Call stack overflow".
constexpr std::uint32_t kMaxCallDepth = 100000;

// Calls a DAL procedure symbol with the top count arguments of the stack;
// returns the node at which the run continues.
StatementNode* call_dal_procedure(SymbolRecord* procedure, StatementNode* call, std::uint32_t count);

// Enters a DAL procedure for a run of its own (an output conversion): its
// frame has no node to go back to, so its RETURN ends the run; its first
// parameter holds value, which is consumed. The body's first node, or null
// after raising.
StatementNode* enter_procedure_alone(SymbolRecord* procedure, ValueRecord* value);

// Makes freed procedure symbols release their unit name and shared body.
void install_procedure_hooks();

}  // namespace brenvox
