// DAL procedures at run time: the declaration node cuts the body out of the
// program into a shared body, a call pushes a symbol frame and continues at
// the body's first node, RETURN pops it and continues at the caller's next
// node. Calls never recurse on the host stack.
#pragma once

#include <cstdint>

namespace brenvox {

struct StatementNode;
struct SymbolRecord;

// Deeper DAL recursion than this ends with -12600 "Call stack overflow".
constexpr std::uint32_t kMaxCallDepth = 100000;

// Calls a DAL procedure symbol with the top count arguments of the stack;
// returns the node at which the run continues.
StatementNode* call_dal_procedure(SymbolRecord* procedure, StatementNode* call, std::uint32_t count);

// Makes freed procedure symbols release their unit name and shared body.
void install_procedure_hooks();

}  // namespace brenvox
