/*
 * Declares, enters and leaves DAL procedures by relinking statement nodes and pushing symbol
 * frames. A declaration parses its header tokens into a symbol, unlinks the body from the program
 * and hangs it on that symbol. A call pushes a frame that remembers the caller's next node, and
 * RETURN converts the results in their stack slots before the frame goes. The argument stack's
 * base links these steps: results are counted from it, so it moves only once a frame is pushed and
 * is put back if the call is abandoned.
 */
#include "engine/interp/procedures.h"

#include <cstdlib>
#include <cstring>

#include "engine/cursors/cursor_state.h"
#include "engine/interp/arguments.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/interp.h"
#include "engine/interp/node_operands.h"
#include "engine/interp/operands.h"
#include "engine/interp/output_statements.h"
#include "engine/interp/raise.h"
#include "engine/session/procedure_code.h"
#include "engine/session/session.h"
#include "engine/session/session_errors.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

// Shared by both ways of making parameters, frame_push_call and declare_parameter, so that a
// parameter has the same kinds whichever way a call takes.
constexpr std::uint32_t kVariableKinds = kSymOwnsRoutine | kSymWritable;

// The copy comes from malloc and must be released with std::free, as the free_unit_name hook does.
// Null when memory runs out; text itself must not be null.
char* copy_text(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// True when no two of the parameters make symbols of one name (symbols keep
// a name's first kNameMax characters).
bool parameter_names_distinct(const NameNode* parameters) {
  for (const NameNode* a = parameters; a; a = a->next) {
    for (const NameNode* b = a->next; b; b = b->next) {
      // A cheap filter before the copying below. It relies on names that are equal after cutting
      // and case folding having equal hashes.
      if (a->hash != b->hash) continue;
      char left[kNameBuffer], right[kNameBuffer];
      copy_name31(left, a->name);
      copy_name31(right, b->name);
      if (compare_nocase(left, right) == 0) return false;
    }
  }
  return true;
}

// Null entries are passed over, so an argument without a record does not count as a cursor.
bool any_cursor(ValueRecord* const* values, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i)
    if (values[i] && values[i]->storage() == SC_CURSOR) return true;
  return false;
}

// Consumes v on the cursor path even when the declaration fails. A cursor needs an object symbol
// that is then assigned, while any other value, null included, goes into an ordinary variable of
// the parameter's declared type.
void declare_parameter(const NameNode* p, ValueRecord* v) {
  if (v && v->storage() == SC_CURSOR) {
    if (symbol_declare_object(false, p->name, 0))
      symbol_assign(false, p->name, v);
    else
      value_release(v);
    return;
  }
  symbol_declare_named(p, kVariableKinds, p->word, v);
}

}  // namespace

void install_procedure_hooks() {
  SymbolHooks hooks;
  hooks.cursor_close = [](SymbolRecord* symbol) { cursor_close(symbol, true); };
  hooks.procedure_release = [](void* body) {
    procedure_code_release(static_cast<ProcedureCodeEntry*>(body));
  };
  hooks.free_unit_name = [](void* name) { std::free(name); };
  // Forgetting needs a session's conversion map, so a procedure freed while no session is current
  // skips it.
  hooks.conversion_map_forget = [](SymbolRecord* procedure) {
    if (SessionRecord* s = current_session()) output_conversion_forget(s, procedure);
  };
  set_symbol_hooks(hooks);
}

// Runs a declaration once: header tokens become a symbol with parameter and return lists, then the
// nodes from n->next to last become its body. With n, A, B, C linked in a row and B as last, n is
// relinked to C and the body is A, B.
StatementNode* node_procedure() {
  StatementNode* n = engine().interp.node;
  current_session()->operand_counter = 0;
  token_start(stream_a(n));
  StatementNode* last = node_b(n);
  if (!last) {
    // The body already left the program the first time this node ran.
    raise_error(err::kNotImplemented);
    argument_drop_to_base();
    return n->next;
  }
  // A leading secondary keyword puts the procedure among the global symbols; see symbol_insert at
  // the end.
  const bool global = current_token_kind() == tok::kSecondary;
  if (global) skip_token();
  skip_token();  // PROCEDURE
  SymbolRecord* sym = symbol_new(skip_token_payload(), kSymOwnsRoutine);
  if (!sym) {
    raise_error(err::kOutOfMemory);
    argument_drop_to_base();
    return n->next;
  }
  bool ok = true;
  skip_token();  // (
  // Points at the link the next name is stored in, so the list keeps declaration order, which is
  // the order arguments are matched in.
  NameNode** parameter = &sym->parameters;
  while (current_token_kind() == tok::kName && ok) {
    ok = name_node_new(parameter, type_word_of(SC_GENERIC, 0), skip_token_payload()) != nullptr;
    if (ok) parameter = &(*parameter)->next;
    // The comma is optional here: names that follow each other without one are taken as separate
    // parameters.
    if (current_token_kind() == tok::kComma) skip_token();
  }
  if (current_token_kind() == tok::kRParen) skip_token();
  // Kept on the symbol so that calls need not compare names again; enter_new_frame reads it to
  // choose how parameters are made.
  sym->parameter_names_distinct = ok && parameter_names_distinct(sym->parameters);
  unsigned returns = 0;
  if (current_token_kind() == tok::kReturns) {
    skip_token();
    WordNode** link = &sym->returns;
    for (; ok && current_token_kind() != tok::kSemicolon && current_token_kind() != tok::kEnd; ++returns) {
      TypeWord type = 0;
      if (current_token_kind() == tok::kCursorType) {
        skip_token();
        type = type_word_of(SC_CURSOR, 4);
      } else {
        type = parse_type_keyword(true);
      }
      ok = type != 0 && word_node_new(link, type) != nullptr;
      if (ok) link = &(*link)->next;
      if (current_token_kind() == tok::kComma) skip_token();
    }
  }
  // Exactly one return type makes a function. None, or two and more, make a procedure.
  sym->kind |= returns == 1 ? kSymFunction : kSymProcedure;
  sym->handler = ok ? copy_text(current_program_name()) : nullptr;
  argument_drop_to_base();
  if (!ok || !sym->handler || engine().interp.stop) {
    if (ok) raise_error(err::kOutOfMemory);
    symbol_free(sym, false);
    return n->next;
  }
  // Cut the body out of the program so that it is not run in place.
  StatementNode* body = n->next;
  n->next = last->next;
  last->next = nullptr;
  // Clears the mark of the body's end, so running this node again takes the error branch at the
  // top instead of cutting nodes that follow.
  n->b = 0;
  auto* entry = procedure_code_intern(sym->name, body);
  if (!entry) {
    // Without an entry nobody owns the detached nodes, so they are freed here. The program itself
    // is already relinked and continues after the body.
    node_list_free(body);
    symbol_free(sym, false);
    raise_error(err::kOutOfMemory);
    return n->next;
  }
  sym->body = entry;
  symbol_insert(global, sym);
  return n->next;
}

// Takes the top count arguments off the stack whether or not the call succeeds.
StatementNode* call_dal_procedure(SymbolRecord* procedure, StatementNode* call, std::uint32_t count) {
  ArgumentStack* st = current_session()->arguments;
  // The arguments in pushed order; a few fit without allocation.
  ValueRecord* small[8] = {};
  ValueRecord** args = count <= 8 ? small : static_cast<ValueRecord**>(std::malloc(count * sizeof(ValueRecord*)));
  if (!args) {
    // The arguments are dropped even here, so the stack has the same height as after a call that
    // took them.
    for (std::uint32_t i = 0; i < count; ++i) value_release(argument_pop());
    raise_error(err::kOutOfMemory);
    return call->next;
  }
  argument_pop_many(st, count, args);
  // The null scalars keep enter_dal_procedure off its kept-frame route, so these calls go through
  // enter_new_frame.
  StatementNode* next = enter_dal_procedure(procedure, call, CallArguments{args, nullptr, count});
  // Only the array is released; its records were consumed by the call.
  if (args != small) std::free(args);
  return next;
}

// Makes the frame in one step when it can, else pushes an empty one and declares the parameters
// singly. Every failure answers call->next, so the caller's program goes on after the call unless
// the run was stopped.
StatementNode* enter_new_frame(SymbolRecord* procedure, StatementNode* call, const CallArguments& arguments,
                               std::uint32_t depth) {
  const std::uint32_t count = arguments.count;
  ArgumentStack* st = current_session()->arguments;
  const std::uint32_t old_base = st ? st->base : 0;
  const SymbolSpace* space = current_symbols();
  auto release_args = [&](std::uint32_t from) {
    if (arguments.records)
      for (std::uint32_t i = from; i < count; ++i) value_release(arguments.records[i]);
  };
  // Depth 100000 is still allowed and 100001 is refused, before anything is pushed.
  if (depth > kMaxCallDepth) {
    release_args(0);
    raise_error(err::kCallStackOverflow);
    return call->next;
  }
  // The arguments have left the stack by now, so this is the height the callee starts from. With 4
  // values left and depth 2, word1 is 0x0000000200000004.
  const std::uint32_t base = st ? st->count : 0;
  const std::uintptr_t word1 = call_frame_word(base, depth);
  const auto back = reinterpret_cast<std::uintptr_t>(call->next);
  // Repeated names or cursor arguments need the declarations made one at a time, since cursors
  // become object symbols.
  const bool plain = procedure->parameter_names_distinct && space && space->globals &&
                     !(arguments.records && any_cursor(arguments.records, count));
  if (plain) {
    if (!frame_push_call(procedure, word1, back, arguments, kVariableKinds)) {
      release_args(0);
      return call->next;
    }
    argument_set_base(st, base);
  } else {
    if (!frame_push(procedure, word1, back)) {
      release_args(0);
      return call->next;
    }
    argument_set_base(st, base);
    std::uint32_t i = 0;
    for (const NameNode* p = procedure->parameters; p; p = p->next, ++i)
      declare_parameter(p, call_argument_record(arguments, i));
    // Releases surplus arguments. With 2 parameters and 3 arguments, i is 2 and record 2 is
    // released; with 3 parameters and 2 arguments, the bound is 2 and nothing is left over.
    release_args(i < count ? i : count);
  }
  if (engine().interp.stop) {
    // A parameter could not be made: the call does not happen.
    frame_pop(nullptr, nullptr);
    // The base was moved to the callee's above and must go back, or the caller would find its own
    // values below it.
    argument_set_base(current_session()->arguments, old_base);
    return call->next;
  }
  if (!plain) frame_mark_parameters(procedure);
  return static_cast<ProcedureCodeEntry*>(procedure->body)->body;
}

// Consumes value on every path. The frame's second word is 0, which leave_procedure_frame takes as
// the sign to stop the run. Parameters after the first are not declared.
StatementNode* enter_procedure_alone(SymbolRecord* procedure, ValueRecord* value) {
  const std::uint32_t depth = current_call_depth() + 1;
  if (depth > kMaxCallDepth) {
    value_release(value);
    raise_error(err::kCallStackOverflow);
    return nullptr;
  }
  const ArgumentStack* st = current_session()->arguments;
  if (!frame_push(procedure, call_frame_word(st ? st->count : 0, depth), 0)) {
    value_release(value);
    return nullptr;
  }
  if (procedure->parameters) declare_parameter(procedure->parameters, value);
  else value_release(value);
  if (engine().interp.stop) {
    frame_pop(nullptr, nullptr);
    return nullptr;
  }
  frame_mark_parameters(procedure);
  return static_cast<ProcedureCodeEntry*>(procedure->body)->body;
}

StatementNode* node_return() {
  SymbolSpace* space = current_symbols();
  SymbolFrame* top = space ? space->top : nullptr;
  // RETURN outside any frame ends the program.
  if (!top) {
    engine().interp.stop = 1;
    return nullptr;
  }
  if (ArgumentStack* st = current_session()->arguments) {
    std::uint32_t slot = st->base;
    // Pairs return types with values from the base upwards and stops at the shorter of the two.
    // With base 5, count 6 and two types, only slot 5 is converted. This must precede
    // leave_procedure_frame, which changes the base.
    for (const WordNode* w = top->routine ? top->routine->returns : nullptr; w && slot < st->count;
         w = w->next, ++slot) {
      ValueRecord* v = argument_take(st, slot);
      st->slots[slot] = v ? value_convert(w->word, v) : nullptr;
    }
  }
  return leave_procedure_frame();
}

}  // namespace brenvox
