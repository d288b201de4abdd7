#include "engine/base/error_codes.h"
#include "engine/interp/arguments.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/expression_plans.h"
#include "engine/interp/frames.h"
#include "engine/interp/interp.h"
#include "engine/interp/output_stream.h"
#include "engine/interp/raise.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/wire/opcodes.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr std::uint32_t kNearEndMs = 100;

// Operand nodes (kOperandKinds) run in bounded time and a slice does not
// end inside a statement, so no tick is read after them.
// Statements that take a fraction of a microsecond (jumps, planned
// statements, returns, calls that enter a DAL procedure) read the tick after
// every kCheapRun of them rather than after each, which delays the end of a
// slice by far less than the coarse tick's own lag.
constexpr std::uint32_t kCheapKinds = 1u << node::kJump | 1u << node::kJumpUnlessTrue | 1u << node::kReturn;
constexpr std::uint32_t kCheapRun = 32;

// Runs statements from the session's node until the stop flag is set, the
// deadline passes (after at least one statement) or the program ends. The
// engine's hot path: a node with an expression plan runs it here, with its
// expression nodes, often the statement that takes their result and the
// planned statements after it (see run_plan), and any other node is one
// table call; a tick read per statement that may take time. A jump that a statement leads to is taken in the same step (one
// only, so that a loop of jumps still counts). The tick read is the coarse
// one; ending the slice its lag early keeps the slice within its budget.
void run_statements(SessionRecord* s, std::uint32_t deadline) {
  use_session_format(s);
  engine().interp.stop = 0;
  const std::uint32_t last_tick = deadline - clock_coarse_lag();
  std::uint32_t cheap_left = kCheapRun;
  StatementNode* n = s->current_node;
  while (n) {
    bool cheap = true;
    if (n->plan) {
      PlanOutcome outcome{false, false, cheap_left};
      n = run_plan(n, last_tick, &outcome);
      cheap_left = outcome.cheap_left;
      if (outcome.time_up || engine().interp.stop) goto stopped;
      if (outcome.operand) continue;
    } else {
      engine().interp.node = n;
      engine().interp.line = n->line;
      const std::uint8_t kind = n->kind;
      // Only operand nodes see borrowed values (see arguments.h).
      const bool operand = is_operand_kind(kind);
      if (!operand) argument_copy_borrowed(s->arguments);
      StatementNode* const ran = n;
      n = g_node_kinds[kind]();
      if (engine().interp.stop) goto stopped;
      if (operand) continue;
      // A call that went on to anything but the next node entered a DAL
      // procedure; a built-in's call may take any time.
      cheap = (kCheapKinds >> kind & 1) || (kind == node::kCall && n != ran->next);
    }
    if (engine().interp.stop) break;
    if (n && n->kind == node::kJump) n = node_a(n);
    if (cheap && --cheap_left) continue;
    cheap_left = kCheapRun;
    if (tick_reached(clock_tick_coarse(), last_tick)) break;
  }
stopped:
  argument_copy_borrowed(s->arguments);
  s->current_node = n;
  engine().interp.node = nullptr;
  if (!n && s->state == kStateRunning) {
    // A list that ends without its end node ends the program all the same.
    s->state = kStateIdle;
  }
  if (s->state == kStateIdle) program_cleanup(s);
}

}  // namespace

void use_session_format(SessionRecord* s) {
  RunningFormatState& copy = engine().running_format;
  if (copy.owner == s && copy.generation == s->format_generation) return;
  set_running_format(s->format);
  copy.owner = s;
  copy.generation = s->format_generation;
}

void format_changed(SessionRecord* s) {
  RunningFormatState& copy = engine().running_format;
  s->format_generation = ++copy.clock;
  if (current_session() != s || s->state == kStateIdle || copy.owner != s) {
    if (copy.owner == s) copy.owner = nullptr;
    if (current_session() == s && s->state != kStateIdle) use_session_format(s);
    return;
  }
  // The running copy is this session's: the change takes effect now, but
  // fields whose change waits for the next refresh keep their running value
  // (the generation stays behind, so that refresh takes them).
  FormatParameterBlock& running = running_format();
  const std::uint8_t hex = running.binary_as_hex;
  const std::uint8_t numbers_left = running.justify_numbers_left;
  const std::uint32_t booleans = running.boolean_flags;
  set_running_format(s->format);
  running.binary_as_hex = hex;
  running.justify_numbers_left = numbers_left;
  running.boolean_flags = booleans;
}

void format_changed_at_refresh(SessionRecord* s) { s->format_generation = ++engine().running_format.clock; }

void program_cleanup(SessionRecord* s) {
  s->current_node = nullptr;
  argument_stack_free(s);
  // A program stopped inside procedures leaves their frames.
  while (s->symbols.top) frame_pop(nullptr, nullptr);
  while (s->frames) {
    ProgramFrame* top = s->frames;
    s->frames = top->next;
    free_program_frame(top);
  }
}

void end_program() {
  SessionRecord* s = current_session();
  s->state = kStateIdle;
  program_cleanup(s);
}

void request_stop() {
  if (engine().interp.nested) return;
  engine().interp.stop = 1;
  SessionRecord* s = current_session();
  if (s->run_flags & kRunOneBudget) s->run_flags |= kRunStopRequested;
}

int request_stop_or_error() {
  SessionRecord* s = current_session();
  if (!engine().interp.nested) {
    s->state = kStateWaiting;
    engine().interp.stop = 1;
    return 1;
  }
  const std::uint16_t line = (s->frames && s->state != kStateIdle) ? engine().interp.line : 0;
  set_error_full(err::kServerInOutputConversion, 0, line, s->error.origin, nullptr, nullptr, nullptr);
  if (finish_error(true)) s->error.origin = kOriginClient;
  return 0;
}

void run_program(std::uint32_t budget_ms) {
  SessionRecord* s = current_session();
  std::uint32_t now = clock_tick();
  std::uint32_t deadline = now + budget_ms;
  s->run_flags &= ~kRunStopRequested;
  for (;;) {
    const bool near_end = tick_reached(now + kNearEndMs, deadline);
    switch (s->state) {
      case kStateIdle:
        return;
      case kStateRunning:
        run_statements(s, deadline);
        if ((s->run_flags & kRunCallerWaits) && output_has_item()) return;
        break;
      case kStateWaiting:
        reply_wait_poll(nullptr, near_end);
        if (s->state == kStateWaiting) {
          if (s->run_flags & kRunReturnOnWait) return;
          if (near_end && (s->run_flags & kRunOneBudget)) return;
          const std::uint32_t slice_end = tick_reached(now + kNearEndMs, deadline) ? deadline : now + kNearEndMs;
          run_sessions_slice(s, slice_end);
        }
        break;
      case kStateReplied:
        reply_dispatch(0);
        break;
      default:
        break;
    }
    if (near_end) {
      if (s->run_flags & kRunOneBudget) return;
      deadline += budget_ms;
    }
    // Read after every request: the coarse tick is precise enough for a
    // budget and costs a fraction of the precise one.
    now = clock_tick_coarse();
    if (s->run_flags & kRunStopRequested) return;
  }
}

void run_sessions_slice(SessionRecord* caller, std::uint32_t deadline) {
  EngineState& e = engine();
  if (e.open_count == 0 || e.table_size == 0) return;
  if (e.turn_index >= e.table_size || e.turn_index < 0) e.turn_index = 0;
  std::int32_t i = e.turn_index;
  SessionRecord* found = nullptr;
  for (std::int32_t k = 0; k < e.table_size; ++k) {
    const std::int32_t slot = (i + k) % e.table_size;
    if (e.table[slot]) {
      found = e.table[slot];
      i = slot;
      break;
    }
  }
  e.turn_index = i + 1;
  if (!found || found == caller) return;
  SessionRecord* saved = current_session();
  set_current_session(found);
  switch (found->state) {
    case kStateRunning:
      if (!output_has_item()) {
        found->run_flags |= kRunCallerWaits | kRunReturnOnWait | kRunOneBudget;
        run_statements(found, deadline);
      }
      break;
    case kStateWaiting:
      reply_wait_poll(nullptr, 1);
      break;
    case kStateReplied:
      reply_dispatch(0);
      break;
    default:
      break;
  }
  set_current_session(saved);
}

}  // namespace brenvox
