// DAL procedures at run time: the declaration node cuts the body out of the
// program into a shared body, a call pushes a symbol frame and continues at
// the body's first node, RETURN pops it and continues at the caller's next
// node. Calls never recurse on the host stack.
#pragma once

#include <cstdint>

#include "engine/interp/arguments.h"
#include "engine/interp/interp.h"
#include "engine/session/procedure_code.h"
#include "engine/session/session.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"

namespace brenvox {

struct StatementNode;

// Deeper DAL recursion than this ends with -12600 "Call stack overflow".
constexpr std::uint32_t kMaxCallDepth = 100000;

// A procedure of the program's own, which runs as DAL code (not a built-in).
inline bool is_dal_procedure(const SymbolRecord* sym) {
  return sym && sym->kind >= kSymProcedure && !(sym->kind & kSymSystem) && sym->body;
}

// A frame's first word holds the base of its arguments in the low half and
// the call depth in the high half.
inline std::uintptr_t call_frame_word(std::uint32_t base, std::uint32_t depth) {
  return static_cast<std::uintptr_t>(base) | static_cast<std::uintptr_t>(depth) << 32;
}
// Lookups' top frame is an empty one of depth 0 when no call is running.
inline std::uint32_t current_call_depth() {
  return static_cast<std::uint32_t>(engine().symbols.top->word1 >> 32);
}

// Calls a DAL procedure symbol with the top count arguments of the stack;
// returns the node at which the run continues.
StatementNode* call_dal_procedure(SymbolRecord* procedure, StatementNode* call, std::uint32_t count);
// As call_dal_procedure with the arguments given in pushed order, records
// each consumed (the array stays the caller's); scalars go into the
// parameters' frame slots without records of their own.
// enter_dal_procedure when no kept frame takes the call as it is (depth:
// the new frame's).
StatementNode* enter_new_frame(SymbolRecord* procedure, StatementNode* call, const CallArguments& arguments,
                               std::uint32_t depth);
inline StatementNode* enter_dal_procedure(SymbolRecord* procedure, StatementNode* call,
                                          const CallArguments& arguments) {
  const std::uint32_t depth = current_call_depth() + 1;
  ArgumentStack* st = current_session()->arguments;
  const std::uint32_t base = st ? st->count : 0;
  // The common call: plain numbers into a kept frame (only a call made the
  // plain way, with distinct parameter names, leaves one).
  if (arguments.scalars && depth <= kMaxCallDepth &&
      frame_push_kept(procedure, call_frame_word(base, depth), reinterpret_cast<std::uintptr_t>(call->next),
                      arguments.scalars, arguments.count)) {
    argument_set_base(st, base);
    return static_cast<ProcedureCodeEntry*>(procedure->body)->body;
  }
  return enter_new_frame(procedure, call, arguments, depth);
}

// As enter_dal_procedure for count arguments that fill writes into the
// parameters' slot records (see frame_push_kept_with); null, with nothing
// done, when no kept frame takes the call as it is.
template <class Fill>
[[gnu::always_inline]] inline StatementNode* enter_dal_procedure_kept(SymbolRecord* procedure, StatementNode* call,
                                                                     std::uint32_t count, Fill fill) {
  const std::uint32_t depth = current_call_depth() + 1;
  ArgumentStack* st = current_session()->arguments;
  const std::uint32_t base = st ? st->count : 0;
  if (depth > kMaxCallDepth ||
      !frame_push_kept_with(procedure, call_frame_word(base, depth), reinterpret_cast<std::uintptr_t>(call->next),
                            count, fill))
    return nullptr;
  argument_set_base(st, base);
  return static_cast<ProcedureCodeEntry*>(procedure->body)->body;
}

// The procedure whose frame is on top when it declares one return type,
// that type is type and the call has a node to go back to: its RETURN of a
// value of that type converts nothing and goes on at once. Null otherwise,
// and at the top level.
inline const SymbolRecord* returning_procedure(TypeWord type) {
  // A frame without a node to go back to leaves its values for its caller
  // (so does the empty frame lookups see when no call runs).
  const SymbolFrame* top = engine().symbols.top;
  const SymbolRecord* routine = top->word2 ? top->routine : nullptr;
  if (!routine || !routine->returns || routine->returns->next || routine->returns->word != type) return nullptr;
  return routine;
}
// The second half of RETURN, once its values are converted in their slots:
// pops the frame and answers the caller's node; null when the frame has no
// node to go back to, which stops the run.
[[gnu::always_inline]] inline StatementNode* leave_procedure_frame() {
  std::uintptr_t caller = 0, back = 0;
  if (!frame_pop_kept(caller, back)) frame_pop(&caller, &back);
  argument_set_base(current_session()->arguments, static_cast<std::uint32_t>(caller));
  if (!back) [[unlikely]] {
    engine().interp.stop = 1;
    return nullptr;
  }
  return reinterpret_cast<StatementNode*>(back);
}

// Enters a DAL procedure for a run of its own (an output conversion): its
// frame has no node to go back to, so its RETURN ends the run; its first
// parameter holds value, which is consumed. The body's first node, or null
// after raising.
StatementNode* enter_procedure_alone(SymbolRecord* procedure, ValueRecord* value);

// Makes freed procedure symbols release their unit name and shared body.
void install_procedure_hooks();

}  // namespace brenvox
