// Symbols of a session: the global table (extendible hashing over pages of
// 17 chains) and the stack of call frames (37 chains each). Lookups try the
// current frame, then the globals. The session layer makes a SymbolSpace
// current; cursor closing, procedure bodies and the output conversion map
// belong to later layers and are reached through SymbolHooks.
#pragma once

#include <cstdint>

#include "engine/base/names.h"
#include "engine/session/engine_state.h"
#include "engine/values/calc_state.h"
#include "engine/values/number_ops.h"
#include "engine/values/symbol_cache.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

enum SymbolKind : std::uint32_t {
  kSymOwnsRoutine = 1,
  kSymSystem = 2,
  kSymWritable = 4,
  kSymReadOnly = 8,
  kSymCursor = 16,
  kSymProcedure = 32,
  kSymFunction = 64,
  kSymConversion = 128,
  kSymRoutineKinds = 32 | 64 | 128,
};

struct SymbolRecord;
struct SymbolFrame;
using AssignHook = int (*)(SymbolRecord* symbol, ValueRecord* value);

struct SymbolRecord {
  SymbolRecord* next;
  char name[kNameBuffer];
  std::uint32_t kind;
  TypeWord type;           // variables
  void* handler;           // built-ins: the handler; procedures: program unit name
  ValueRecord* value;      // variables
  std::uint32_t cursor;    // cursor variables: the cursor state (0: inactive)
  std::uint8_t cursor_mode;
  void* body;              // procedures: the shared compiled body
  AssignHook assign_hook;  // system variables
  NameNode* parameters;    // procedures
  WordNode* returns;       // procedures
  std::uint32_t hash;
  std::uint64_t parameters_serial;  // procedures: see frame_mark_parameters
  // Procedures: no two parameters make symbols of one name, so a call can
  // declare them into its new frame without searching it.
  bool parameter_names_distinct;
  // Procedures: frames of finished calls kept with their parameter symbols
  // and spare locals (linked through previous) for later calls to fill (see
  // frame_push_call).
  SymbolFrame* kept_frames;
  std::uint32_t kept_frame_count;
  SymbolRecord* next_parameter;  // parameter and local symbols: the next one of the call
};

constexpr unsigned kFrameChains = 37;
constexpr unsigned kPageChains = 17;

struct SymbolFrame {
  SymbolFrame* previous;
  // Two frames have the same serial only when they hold the same names in
  // the same places: 0 when empty, a procedure's after a call declared its
  // parameters, the same step's after a call declared a local in the same
  // layout (see frame_declare_local), one never used before after any other
  // change. Cached lookups (see SymbolCache) hold for every frame of one
  // serial, so every activation of a procedure, recursive ones too, shares
  // them.
  std::uint64_t serial;
  std::uint64_t used_chains;  // bit i: chains[i] has had a symbol
  std::uintptr_t word1, word2;  // the caller's: a base and a return node
  SymbolRecord* routine;
  // Made by frame_push_call: its parameter symbols, in order.
  bool parameter_frame;
  SymbolRecord* first_parameter;
  // The serial the call's own steps brought the frame to: its parameters,
  // then each local declared by frame_declare_local. While serial is still
  // this, the frame holds those symbols and nothing else.
  std::uint64_t layout_serial;
  // The locals frame_declare_local declared in this call, the latest first,
  // and the records of earlier calls' locals kept for the next ones (both
  // linked through next_parameter).
  SymbolRecord* locals;
  SymbolRecord* spare_locals;
  SymbolRecord* chains[kFrameChains];
};

struct SymbolPage {
  std::uint8_t depth;
  std::uint8_t count;
  std::uint8_t visited;
  SymbolPage* walk_link;
  SymbolRecord* chains[kPageChains];
};

struct GlobalSymbolTable {
  std::uint16_t depth;  // G
  SymbolPage** directory;
  std::uint16_t split_threshold;
};

struct SymbolSpace {
  GlobalSymbolTable* globals = nullptr;
  SymbolFrame* top = nullptr;
};

struct SymbolHooks {
  void (*cursor_close)(SymbolRecord* symbol) = nullptr;
  void (*procedure_release)(void* body) = nullptr;
  void (*free_unit_name)(void* name) = nullptr;
  // Clears the output conversion map entries (mode 4) that name the symbol.
  void (*conversion_map_forget)(SymbolRecord* symbol) = nullptr;
  void (*maxrows_forget)() = nullptr;
};

void set_symbol_hooks(const SymbolHooks& hooks);
void set_current_symbols(SymbolSpace* space);

GlobalSymbolTable* global_symtab_new();
void global_symtab_free(GlobalSymbolTable* table);
int global_symtab_walk(GlobalSymbolTable* table, int (*routine)(SymbolRecord*, void*), void* context);

SymbolRecord* symbol_find(bool global_only, const char* name);
// What cached lookups depend on is in the engine state (SymbolState).
inline SymbolSpace* current_symbols() { return engine().symbols.space; }

// symbol_find_cached (below) when the cache holds no part of the answer.
SymbolRecord* symbol_find_cached_refresh(const char* name, SymbolCache& cache);

// symbol_find(false, name) through cache: a lookup's answer depends only on
// the name, the top frame's symbols and the globals. For the same name (the
// same text) the globals' answer stands while no global table changed, and
// the whole answer while, besides, the top frame has the same serial. A
// local answer is kept as its place in the frame, so that it holds in every
// call of a procedure, each with its own frame, and a call and its return
// leave the caller's answers standing.
// Inline: a name use that hits its cache costs a few loads and compares.
inline SymbolRecord* symbol_find_cached(const char* name, SymbolCache& cache) {
  const SymbolState& state = engine().symbols;
  const SymbolFrame* const frame = state.top;
  if (cache.name == name && cache.globals_epoch == state.globals_epoch && cache.frame_serial == frame->serial)
      [[likely]] {
    if (cache.local_chain < 0) return cache.symbol;
    SymbolRecord* s = frame->chains[cache.local_chain];
    for (std::uint32_t d = cache.local_depth; d; --d) s = s->next;
    return s;
  }
  return symbol_find_cached_refresh(name, cache);
}

SymbolRecord* symbol_declare(bool global, const char* name, std::uint32_t kind, TypeWord type,
                             ValueRecord* initial, AssignHook hook);
// symbol_declare(false, name->name, ...) without a hook, taking the hash
// the node keeps: a procedure's parameters are declared on every call.
SymbolRecord* symbol_declare_named(const NameNode* name, std::uint32_t kind, TypeWord type,
                                   ValueRecord* initial);
SymbolRecord* symbol_declare_object(bool global, const char* name, std::uint32_t kind);
SymbolRecord* sysvar_declare_int(const char* name, std::uint32_t kind, std::int32_t value);
SymbolRecord* builtin_register(const char* name, void* handler);
int symbol_insert(bool global, SymbolRecord* symbol);
int symbol_assign(bool global_only, const char* name, ValueRecord* value);
// symbol_assign once the symbol is found.
int symbol_assign_to(SymbolRecord* symbol, ValueRecord* value);
void symbol_remove_by_name(const char* name);
int variable_increment(const char* name, int delta);
// variable_increment once the symbol is found.
int symbol_increment(SymbolRecord* symbol, int delta);
int symbol_free(SymbolRecord* symbol, bool check);
// A copy of a symbol's value: cursor symbols give a CURSOR value sharing
// their cursor; raises -10016 / -12490.
ValueRecord* symbol_value(SymbolRecord* symbol);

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
  clear_last_conversion_code();
  routine->kept_frames = f->previous;
  --routine->kept_frame_count;
  f->previous = space->top;
  f->word1 = word1;
  f->word2 = word2;
  space->top = f;
  engine().symbols.top = f;
  return true;
}

// The frames of finished calls a routine keeps at most.
constexpr std::uint32_t kKeptFrameLimit = 64;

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
    if (!slot_record(s->value)) return false;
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

// A new zeroed symbol record named name (31 characters at most).
SymbolRecord* symbol_new(const char* name, std::uint32_t kind);

}  // namespace brenvox
