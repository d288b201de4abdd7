// What the symbol table (symbols.cpp) and the call frames (call_frames.cpp)
// share inside the session layer: symbol records, their spare pools, chain
// lookup and freeing a frame's symbols.
#pragma once

#include "engine/session/symbols.h"

namespace brenvox {

// Every procedure call makes a frame and a symbol per parameter and frees
// them on return: a few freed ones are kept for reuse instead of going back
// to malloc (not in sanitizer builds, which must see every block).
#ifndef BRENVOX_SYSTEM_MALLOC
constexpr unsigned kSpareLimit = 64;
#endif

// A symbol record, its fields to be set.
SymbolRecord* symbol_alloc_raw();
// A zeroed symbol record.
SymbolRecord* symbol_alloc();

// What a new variable of that type holds, given initial (consumed).
ValueRecord* symbol_initial_value(TypeWord type, ValueRecord* initial);

// The symbol of that name in a chain, or null.
SymbolRecord* symbol_chain_find(SymbolRecord* chain, const char* name);

// Frees the symbols of a frame that is off the stack; its chains are then
// empty and unused.
void frame_free_symbols(SymbolFrame* f);
// Gives back a frame whose chains are empty and unused.
void frame_release(SymbolFrame* f);

// Lookups read whichever frame is now on top.
inline void symbol_top_changed() {
  SymbolState& state = engine().symbols;
  state.top = state.space && state.space->top ? state.space->top : &symbol_no_frame;
}

}  // namespace brenvox
