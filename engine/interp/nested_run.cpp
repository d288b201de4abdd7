// The nested runner: a DAL procedure that converts an output value runs to
// its end inside the API call that formats the value, in a loop of its own
// that only the procedure's RETURN (or an error that stops the program)
// ends. Output it produces does not stop it, and it may not reach a
// dataserver (request_stop_or_error refuses).
#include "engine/base/error_codes.h"
#include "engine/interp/arguments.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/interp.h"
#include "engine/interp/procedures.h"
#include "engine/interp/raise.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Finishes an exchange with a dataserver that the program had under way.
void finish_pending_exchange(SessionRecord* s) {
  while (s->state == kStateWaiting || s->state == kStateReplied) {
    if (s->state == kStateWaiting) reply_wait_poll(nullptr, 0);
    else reply_dispatch(0);
  }
}

// Statement steps from n until the stop flag is set; every node takes the
// general path (fused runs give the same outcome either way).
void run_until_stop(SessionRecord* s, StatementNode* n) {
  while (n && !engine().interp.stop) {
    engine().interp.node = n;
    engine().interp.line = n->line;
    if (!is_operand_kind(n->kind)) argument_copy_borrowed(s->arguments);
    n = g_node_kinds[n->kind]();
  }
  argument_copy_borrowed(s->arguments);
}

}  // namespace

ValueRecord* run_procedure_nested(SymbolRecord* procedure, ValueRecord* value) {
  SessionRecord* s = current_session();
  finish_pending_exchange(s);
  if (s->state != kStateRunning) {
    // A conversion procedure runs only while its program runs.
    value_release(value);
    return nullptr;
  }
  const InterpState saved_interp = engine().interp;
  const std::uint32_t saved_counter = s->operand_counter;
  const SymbolFrame* outer_frame = s->symbols.top;
  use_session_format(s);
  engine().interp.nested = 1;
  engine().interp.stop = 0;
  s->run_flags |= kRunCallerWaits | kRunReturnOnWait | kRunOneBudget;
  s->operand_counter = 0;
  // The procedure sees an empty argument window.
  const std::uint32_t saved_base = s->arguments ? s->arguments->base : 0;
  const std::uint32_t window = s->arguments ? s->arguments->count : 0;
  argument_set_base(s->arguments, window);

  run_until_stop(s, enter_procedure_alone(procedure, value));

  ValueRecord* result = nullptr;
  if (s->state == kStateIdle) {
    // An error stopped the program: the value is not converted.
    program_cleanup(s);
  } else {
    // A body that ends without RETURN leaves its frame.
    while (s->symbols.top && s->symbols.top != outer_frame) frame_pop(nullptr, nullptr);
    if (s->arguments && s->arguments->count > window) result = argument_pop();
    argument_set_base(s->arguments, saved_base);
    // A procedure that returns nothing leaves the value without a form to
    // deliver: an error of the program, so that the caller learns why.
    if (!result && raise_error(err::kIncorrectResultCount)) program_cleanup(s);
  }
  engine().interp = saved_interp;
  engine().interp.nested = 0;
  s->operand_counter = saved_counter;
  return result;
}

}  // namespace brenvox
