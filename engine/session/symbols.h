// Symbols of a session: the global table (extendible hashing over pages of
// 17 chains) and the stack of call frames (37 chains each; pushed and popped
// in call_frames.h). Lookups try the current frame, then the globals. The
// session layer makes a SymbolSpace current; cursor closing, procedure
// bodies and the output conversion map belong to later layers and are
// reached through SymbolHooks.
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

// A new zeroed symbol record named name (31 characters at most).
SymbolRecord* symbol_new(const char* name, std::uint32_t kind);

}  // namespace brenvox
