// Pushing and popping a session's call frames: a call's parameters and
// locals, the pool of freed frames, and the frames a procedure keeps from
// finished calls for its next ones to fill in place.
#include "engine/session/call_frames.h"

#include <cstring>

#include "engine/memory/memory.h"
#include "engine/session/symbol_internals.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {

namespace {

// A frame whose chains are empty and unused; frame_push sets the rest.
SymbolFrame* frame_alloc() {
#ifndef BRENVOX_SYSTEM_MALLOC
  SymbolState& state = engine().symbols;
  if (SymbolFrame* f = state.spare_frames) {
    state.spare_frames = f->previous;
    --state.spare_frame_count;
    return f;
  }
#endif
  return static_cast<SymbolFrame*>(engine_calloc(1, sizeof(SymbolFrame)));
}

}  // namespace

void frame_release(SymbolFrame* f) {
#ifndef BRENVOX_SYSTEM_MALLOC
  SymbolState& state = engine().symbols;
  if (state.spare_frame_count < kSpareLimit) {
    f->previous = state.spare_frames;
    state.spare_frames = f;
    ++state.spare_frame_count;
    return;
  }
#endif
  engine_free(f);
}

ValueRecord* call_argument_record(const CallArguments& arguments, std::uint32_t i) {
  if (i >= arguments.count) return nullptr;
  if (arguments.records) return arguments.records[i];
  const ScalarArgument& a = arguments.scalars[i];
  ValueRecord* v = value_new(a.type);
  if (v) set_number_result(v, a.type, 0, a.bits);
  return v;
}

int frame_push(SymbolRecord* routine, std::uintptr_t word1, std::uintptr_t word2) {
  if (!engine().symbols.space) {
    value_raise(err::kCallStackOverflow);
    return 0;
  }
  SymbolFrame* f = frame_alloc();
  if (!f) {
    value_raise(err::kCallStackOverflow);
    return 0;
  }
  f->previous = engine().symbols.space->top;
  f->serial = 0;  // empty
  f->word1 = word1;
  f->word2 = word2;
  f->routine = routine;
  f->parameter_frame = false;
  f->layout_serial = 0;
  f->locals = nullptr;
  f->spare_locals = nullptr;
  engine().symbols.space->top = f;
  symbol_top_changed();
  return 1;
}

namespace {

// Gives parameter s argument i (none from count on). A scalar for a
// parameter that takes any type goes into the slot record s kept from its
// last call, as converting it would leave it; anything else replaces the
// slot.
void set_parameter(SymbolRecord* s, const CallArguments& arguments, std::uint32_t i) {
  if (arguments.scalars && i < arguments.count && type_storage(s->type) == SC_GENERIC) {
    const ScalarArgument& a = arguments.scalars[i];
    ValueRecord* v = s->value ? s->value : value_new(a.type);
    if (v) set_number_result(v, a.type, 0, a.bits);
    s->value = v;
    clear_last_conversion_code();
    return;
  }
  value_release(s->value);
  s->value = symbol_initial_value(s->type, call_argument_record(arguments, i));
}

// Links s at the head of its chain in f.
void link_into_frame(SymbolFrame* f, SymbolRecord* s) {
  const unsigned chain = s->hash % kFrameChains;
  s->next = f->chains[chain];
  f->chains[chain] = s;
  f->used_chains |= std::uint64_t{1} << chain;
}

// Takes the locals of the call off f's chains into its spare locals, each
// keeping a plain scalar record as its slot. The latest local is at the
// head of its chain, so taking them latest first leaves the chains as the
// parameters alone left them.
void shed_locals(SymbolFrame* f) {
  while (SymbolRecord* s = f->locals) {
    f->locals = s->next_parameter;
    SymbolRecord** link = &f->chains[s->hash % kFrameChains];
    while (*link != s) link = &(*link)->next;
    *link = s->next;
    if (!slot_record(s->value)) {
      value_release(s->value);
      s->value = nullptr;
    }
    s->next_parameter = f->spare_locals;
    f->spare_locals = s;
  }
}

// The initial value as a record of its own (a scalar gets a new one).
ValueRecord* initial_record(LocalInitial initial) {
  if (!initial.scalar) return initial.record;
  ValueRecord* v = value_new(initial.scalar->type);
  if (v) set_number_result(v, initial.scalar->type, 0, initial.scalar->bits);
  return v;
}

// A new local's value: a plain scalar of the local's type goes into the
// slot record kept from an earlier call, as converting it would leave it;
// anything else replaces the slot.
void set_local_value(SymbolRecord* s, TypeWord type, LocalInitial initial) {
  ValueRecord* slot = s->value;
  const bool plain_slot = slot && slot->type == type && (plain_number_type(type) || type == kPlainBoolean);
  if (plain_slot && initial.scalar && initial.scalar->type == type) {
    set_number_result(slot, type, 0, initial.scalar->bits);
    clear_last_conversion_code();
    return;
  }
  ValueRecord* record = initial.record;
  if (plain_slot && record && !record->null && record->type == type) {
    std::memcpy(slot->data(), record->data(), type_length(type));
    value_release(record);
    clear_last_conversion_code();
    return;
  }
  value_release(slot);
  s->value = symbol_initial_value(type, initial_record(initial));
}

// A new variable symbol for a parameter holding argument i, linked into f;
// null after raising.
SymbolRecord* new_parameter(SymbolFrame* f, const NameNode* p, std::uint32_t kind, const CallArguments& arguments,
                            std::uint32_t i) {
  SymbolRecord* s = symbol_alloc_raw();
  if (!s) {
    value_raise(err::kOutOfMemory);
    if (arguments.records && i < arguments.count) value_release(arguments.records[i]);
    return nullptr;
  }
  // Every field is set here: a spare record is not zeroed first.
  std::memcpy(s->name, p->name, kNameBuffer);
  s->name[kNameMax] = '\0';
  s->kind = kind;
  s->type = p->word;
  s->handler = nullptr;
  s->value = nullptr;
  s->cursor = 0;
  s->cursor_mode = 0;
  s->body = nullptr;
  s->assign_hook = nullptr;
  s->parameters = nullptr;
  s->returns = nullptr;
  s->hash = p->hash;
  s->parameters_serial = 0;
  s->parameter_names_distinct = false;
  s->kept_frames = nullptr;
  s->kept_frame_count = 0;
  s->next_parameter = nullptr;
  set_parameter(s, arguments, i);
  link_into_frame(f, s);
  return s;
}

// A frame for a call of routine holding its parameters, declared or kept
// from a finished call, and in *parameters their number; null after
// raising. A frame that misses a parameter symbol is not one to keep.
SymbolFrame* parameter_frame(SymbolRecord* routine, const CallArguments& arguments, std::uint32_t kind,
                             std::uint32_t* parameters) {
  std::uint32_t& i = *parameters;
  i = 0;
  if (SymbolFrame* f = routine->kept_frames) {
    routine->kept_frames = f->previous;
    --routine->kept_frame_count;
    for (SymbolRecord* s = f->first_parameter; s; s = s->next_parameter, ++i) set_parameter(s, arguments, i);
    f->parameter_frame = true;
    return f;
  }
  SymbolFrame* f = frame_alloc();
  if (!f) {
    value_raise(err::kCallStackOverflow);
    return nullptr;
  }
  f->parameter_frame = true;
  f->locals = nullptr;
  f->spare_locals = nullptr;
  SymbolRecord** link = &f->first_parameter;
  for (const NameNode* p = routine->parameters; p; p = p->next, ++i) {
    if (SymbolRecord* s = new_parameter(f, p, kind, arguments, i)) {
      *link = s;
      link = &s->next_parameter;
    } else {
      f->parameter_frame = false;
    }
  }
  *link = nullptr;
  return f;
}

}  // namespace

int frame_push_call(SymbolRecord* routine, std::uintptr_t word1, std::uintptr_t word2,
                    const CallArguments& arguments, std::uint32_t kind) {
  if (!engine().symbols.space) {
    value_raise(err::kCallStackOverflow);
    return 0;
  }
  if (arguments.scalars && frame_push_kept(routine, word1, word2, arguments.scalars, arguments.count)) return 1;
  std::uint32_t parameters = 0;
  SymbolFrame* f = parameter_frame(routine, arguments, kind, &parameters);
  if (!f) return 0;
  if (arguments.records)
    for (std::uint32_t i = parameters; i < arguments.count; ++i) value_release(arguments.records[i]);
  f->routine = routine;
  if (!routine->parameters_serial) routine->parameters_serial = ++engine().symbols.serial_clock;
  f->serial = routine->parameters_serial;
  f->layout_serial = f->serial;
  f->previous = engine().symbols.space->top;
  f->word1 = word1;
  f->word2 = word2;
  engine().symbols.space->top = f;
  engine().symbols.top = f;
  return 1;
}

namespace {

// Keeps f, just popped, for its routine's next call when it still holds
// just the parameters and locals the call declared, each with its plain
// scalar record as the slot that call fills (the locals wait off the
// chains until their declarations run); frees it otherwise. Out of line:
// a return that keeps a frame of parameters only needs none of it.
[[gnu::noinline]] void retire_frame(SymbolFrame* f) {
  SymbolRecord* routine = f->routine;
  if (f->parameter_frame && f->serial == f->layout_serial && routine->kept_frame_count < kKeptFrameLimit) {
    if (f->locals) {
      shed_locals(f);
      f->serial = f->layout_serial = routine->parameters_serial;
    }
    for (SymbolRecord* s = f->first_parameter; s; s = s->next_parameter) {
      if (parameter_slot_record(s->value)) continue;
      value_release(s->value);
      s->value = nullptr;
    }
    f->previous = routine->kept_frames;
    routine->kept_frames = f;
    ++routine->kept_frame_count;
  } else {
    frame_free_symbols(f);
    frame_release(f);
  }
}

}  // namespace

void frame_pop(std::uintptr_t* word1, std::uintptr_t* word2) {
  std::uintptr_t caller, back;
  if (frame_pop_kept(caller, back)) {
    if (word1) *word1 = caller;
    if (word2) *word2 = back;
    return;
  }
  SymbolFrame* f = engine().symbols.space ? engine().symbols.space->top : nullptr;
  if (!f) {
    if (word1) *word1 = 0;
    if (word2) *word2 = 0;
    return;
  }
  if (word2) *word2 = f->word2;
  engine().symbols.space->top = f->previous;
  symbol_top_changed();
  retire_frame(f);
  if (word1) *word1 = engine().symbols.top->word1;
}

SymbolRecord* frame_declare_local(const char* name, std::uint32_t hash, std::uint32_t kind, TypeWord type,
                                  LocalInitial initial, LocalShapeStep& step) {
  SymbolFrame* f = engine().symbols.space && engine().symbols.space->globals ? engine().symbols.space->top : nullptr;
  if (!f || !f->parameter_frame || f->serial != f->layout_serial)
    return symbol_declare(false, name, kind, type, initial_record(initial), nullptr);
  if (step.from_serial != f->serial) {
    // A frame shape this local has not been declared in yet: a name the
    // frame holds already is replaced the general way, which ends the
    // frame's known layout.
    if (symbol_chain_find(f->chains[hash % kFrameChains], name))
      return symbol_declare(false, name, kind, type, initial_record(initial), nullptr);
    step.from_serial = f->serial;
    step.to_serial = ++engine().symbols.serial_clock;
  }
  SymbolRecord* s = f->spare_locals;
  if (s) {
    f->spare_locals = s->next_parameter;
  } else {
    s = symbol_alloc();
    if (!s) {
      value_raise(err::kOutOfMemory);
      value_release(initial.record);
      return nullptr;
    }
  }
  std::memcpy(s->name, name, kNameBuffer);
  s->kind = kind;
  s->hash = hash;
  s->assign_hook = nullptr;
  set_local_value(s, type, initial);
  s->type = type;
  link_into_frame(f, s);
  s->next_parameter = f->locals;
  f->locals = s;
  f->serial = f->layout_serial = step.to_serial;
  return s;
}

void frame_mark_parameters(SymbolRecord* routine) {
  if (!engine().symbols.space || !engine().symbols.space->top) return;
  if (!routine->parameters_serial) routine->parameters_serial = ++engine().symbols.serial_clock;
  engine().symbols.space->top->serial = routine->parameters_serial;
}

}  // namespace brenvox
