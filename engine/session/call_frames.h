// A session's call frames: pushing and popping them for procedure calls,
// a call's parameters and locals, and the frames a procedure keeps from
// finished calls so the next call can fill them in place.
#pragma once

#include <cstdint>

#include "engine/session/symbols.h"

namespace brenvox {

int frame_push(SymbolRecord* routine, std::uintptr_t word1, std::uintptr_t word2);
void frame_pop(std::uintptr_t* word1, std::uintptr_t* word2);
// Gives the top frame, which a call of routine has just filled with the
// routine's parameters in order and nothing else, the routine's serial.
void frame_mark_parameters(SymbolRecord* routine);
// A plain INTEGER, FLOAT or BOOLEAN argument, never NULL: its type and the
// bits of its inline record.
struct ScalarArgument {
  TypeWord type;
  std::uint64_t bits;
};

// The arguments of a call in pushed order: records, each consumed, or
// scalars, which a call writes into its parameters' slots.
struct CallArguments {
  ValueRecord* const* records;
  const ScalarArgument* scalars;
  std::uint32_t count;
};

// Argument i as a record of its own, consumed by the taker (a scalar gets a
// new one); null when there is none or memory ran out (raised).
ValueRecord* call_argument_record(const CallArguments& arguments, std::uint32_t i);

// frame_push, the parameters' declaration and frame_mark_parameters in one
// step, for a routine whose parameter names are distinct, called with
// values that are not cursors: parameter i becomes a variable of kind and
// of the parameter's type holding argument i (none from i = count on). On
// success the records are consumed (any beyond the parameters released).
// 1; 0 after raising when no frame could be made. A parameter that cannot
// be made raises and leaves the rest declared, as separate declarations
// would. A finished call's frame is kept with the routine, each parameter
// keeping a plain scalar record of its own as a slot: the next call fills
// the symbols again and writes a scalar argument into its slot in place.
int frame_push_call(SymbolRecord* routine, std::uintptr_t word1, std::uintptr_t word2,
                    const CallArguments& arguments, std::uint32_t kind);

// The last step of a kept call: routine's kept frame f, its parameters
// filled, becomes the top of the symbols.
inline void take_kept_frame(SymbolRecord* routine, SymbolFrame* f, SymbolSpace* space, std::uintptr_t word1,
                            std::uintptr_t word2) {
  clear_last_conversion_code();
  routine->kept_frames = f->previous;
  --routine->kept_frame_count;
  f->previous = space->top;
  f->word1 = word1;
  f->word2 = word2;
  space->top = f;
  engine().symbols.top = f;
}

// frame_push_call's common case, inline for the hot path of every call:
// routine's kept frame takes one scalar argument per parameter into the
// parameter's slot record. False, with no frame pushed, when the call
// needs frame_push_call.
inline bool frame_push_kept(SymbolRecord* routine, std::uintptr_t word1, std::uintptr_t word2,
                            const ScalarArgument* scalars, std::uint32_t count) {
  SymbolFrame* f = routine->kept_frames;
  SymbolSpace* space = engine().symbols.space;
  if (!f || !space) return false;
  // The frame is not taken until every parameter has its number: one it
  // was written into for a call that then goes the general way is written
  // again before it is used.
  std::uint32_t i = 0;
  for (SymbolRecord* s = f->first_parameter; s; s = s->next_parameter, ++i) {
    if (i >= count || !s->value || type_storage(s->type) != SC_GENERIC) return false;
    set_number_result(s->value, scalars[i].type, 0, scalars[i].bits);
  }
  take_kept_frame(routine, f, space, word1, word2);
  return true;
}

// A value that a parameter of any type keeps as it is given (no
// conversion), held inline, so that a call can copy it into the slot
// record of a kept frame in place.
inline bool inline_argument(const ValueRecord* v) {
  const unsigned storage = v->storage();
  return !v->external && storage >= 1 && storage <= 16;
}

// A parameter's slot record takes a copy of v, read in place, as the
// general call gives the parameter a copy of its own; false when v is not
// held inline.
inline bool copy_inline_argument(ValueRecord* slot, const ValueRecord* v) {
  if (!inline_argument(v)) return false;
  slot->type = v->type;
  slot->null = v->null;
  __builtin_memcpy(slot->store.bytes, v->store.bytes, kValueInlineBytes);
  return true;
}

// frame_push_kept for a call whose arguments fill(i, slot) writes into the
// slot record of parameter i: plain scalars, or values read in place that
// it copies (copy_inline_argument). False, with no frame pushed, when fill
// does or the call needs frame_push_call. A template, so that the caller's
// arguments are read where they are, without a copy of them all first.
template <class Fill>
[[gnu::always_inline]] inline bool frame_push_kept_with(SymbolRecord* routine, std::uintptr_t word1,
                                                        std::uintptr_t word2, std::uint32_t count, Fill fill) {
  SymbolFrame* f = routine->kept_frames;
  SymbolSpace* space = engine().symbols.space;
  if (!f || !space) return false;
  // As in frame_push_kept, a slot written for a call that then goes the
  // general way is written again before it is used.
  std::uint32_t i = 0;
  for (SymbolRecord* s = f->first_parameter; s; s = s->next_parameter, ++i) {
    ValueRecord* slot = s->value;
    if (i >= count || !slot || slot->shared() || slot->external || type_storage(s->type) != SC_GENERIC) return false;
    if (!fill(i, slot)) return false;
  }
  take_kept_frame(routine, f, space, word1, word2);
  return true;
}

// The frames of finished calls a routine keeps at most.
constexpr std::uint32_t kKeptFrameLimit = 64;

// A parameter's record that its kept frame holds on to as the slot of the
// next call: a slot record (below), or a value the call gave it that
// frame_push_kept_with can overwrite in place.
inline bool parameter_slot_record(const ValueRecord* v) {
  return v && v->owner == kValueOwned && inline_argument(v);
}

// A parameter's record that its kept frame holds on to as the slot of the
// next call: a plain scalar that nothing else refers to.
inline bool slot_record(const ValueRecord* v) {
  return v && v->owner == kValueOwned && !v->external && (plain_number_type(v->type) || v->type == kPlainBoolean);
}

// frame_pop's common case, inline for the hot path of every return: a
// frame of parameters only, each still holding its slot record, goes back
// to its routine's kept frames as it is; word1 and word2 take the caller's
// words as frame_pop gives them. False, with nothing popped, when the top
// frame needs frame_pop.
inline bool frame_pop_kept(std::uintptr_t& word1, std::uintptr_t& word2) {
  SymbolSpace* space = engine().symbols.space;
  SymbolFrame* f = space ? space->top : nullptr;
  if (!f || !f->parameter_frame || f->locals || f->serial != f->layout_serial) return false;
  SymbolRecord* routine = f->routine;
  if (routine->kept_frame_count >= kKeptFrameLimit) return false;
  for (const SymbolRecord* s = f->first_parameter; s; s = s->next_parameter)
    if (!parameter_slot_record(s->value)) return false;
  word2 = f->word2;
  SymbolFrame* previous = f->previous;
  space->top = previous;
  const SymbolFrame* top = previous ? previous : &symbol_no_frame;
  engine().symbols.top = top;
  f->previous = routine->kept_frames;
  routine->kept_frames = f;
  ++routine->kept_frame_count;
  word1 = top->word1;
  return true;
}

// What one local of a declaration statement leads from and to: the serial
// of the frame it was last declared in and the serial that frame then had.
// Zeroed means none yet.
struct LocalShapeStep {
  std::uint64_t from_serial;
  std::uint64_t to_serial;
};

// A local's initial value: a record (consumed), a plain scalar, or neither.
struct LocalInitial {
  ValueRecord* record;
  const ScalarArgument* scalar;
};

// symbol_declare(false, name, kind, type, initial, nullptr) for a local of
// a procedure's declaration statement; name holds its 31-character symbol
// name and hash that name's hash. In a frame of a call holding just its
// parameters and the locals of earlier declarations, the local's record
// comes from the frame's spare locals, a plain scalar initial value of the
// type is written into the record's slot in place, and the same step from
// the same frame shape gives the same shape (step), so that cached lookups
// of the procedure's names hold in every call and the frame is kept. A
// name the frame holds already is declared the general way.
SymbolRecord* frame_declare_local(const char* name, std::uint32_t hash, std::uint32_t kind, TypeWord type,
                                  LocalInitial initial, LocalShapeStep& step);

}  // namespace brenvox
