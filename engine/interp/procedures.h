// DAL procedures at run time: the declaration node cuts the body out of the
// program into a shared body, a call pushes a symbol frame and continues at
// the body's first node, RETURN pops it and continues at the caller's next
// node. Calls never recurse on the host stack.
#pragma once

#include <cstdint>

#include "engine/session/symbols.h"

namespace brenvox {

struct StatementNode;

// Deeper DAL recursion than this ends with -12600 "Call stack overflow".
constexpr std::uint32_t kMaxCallDepth = 100000;

// A procedure of the program's own, which runs as DAL code (not a built-in).
inline bool is_dal_procedure(const SymbolRecord* sym) {
  return sym && sym->kind >= kSymProcedure && !(sym->kind & kSymSystem) && sym->body;
}

// Calls a DAL procedure symbol with the top count arguments of the stack;
// returns the node at which the run continues.
StatementNode* call_dal_procedure(SymbolRecord* procedure, StatementNode* call, std::uint32_t count);
// As call_dal_procedure with the arguments given in pushed order, records
// each consumed (the array stays the caller's); scalars go into the
// parameters' frame slots without records of their own.
StatementNode* enter_dal_procedure(SymbolRecord* procedure, StatementNode* call, const CallArguments& arguments);

// The procedure whose frame is on top when it declares one return type,
// that type is type and the call has a node to go back to: its RETURN of a
// value of that type converts nothing and goes on at once. Null otherwise,
// and at the top level.
inline const SymbolRecord* returning_procedure(TypeWord type) {
  // A frame without a node to go back to leaves its values for its caller
  // (so does the empty frame lookups see when no call runs).
  const SymbolFrame* top = symbol_lookup_state::top;
  const SymbolRecord* routine = top->word2 ? top->routine : nullptr;
  if (!routine || !routine->returns || routine->returns->next || routine->returns->word != type) return nullptr;
  return routine;
}
// The second half of RETURN, once its values are converted in their slots:
// pops the frame and answers the caller's node; null when the frame has no
// node to go back to, which stops the run.
StatementNode* leave_procedure_frame();

// Enters a DAL procedure for a run of its own (an output conversion): its
// frame has no node to go back to, so its RETURN ends the run; its first
// parameter holds value, which is consumed. The body's first node, or null
// after raising.
StatementNode* enter_procedure_alone(SymbolRecord* procedure, ValueRecord* value);

// Makes freed procedure symbols release their unit name and shared body.
void install_procedure_hooks();

}  // namespace brenvox
