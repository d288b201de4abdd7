// A name's resolution remembered where the name is used again and again
// (a statement node), so that a repeated lookup costs two compares.
#pragma once

#include <cstdint>

namespace brenvox {

struct SymbolRecord;

// What symbol_find_cached (symbols.h) keeps per name use. Zeroed means
// empty.
struct SymbolCache {
  const char* name;  // the text looked up (by address)
  std::uint32_t hash;
  std::uint64_t globals_epoch;  // the global tables the globals answer is from
  SymbolRecord* global;
  std::uint64_t frame_serial;  // the top frame's contents the answer is from
  SymbolRecord* symbol;        // the answer when it is not a local
  std::int32_t local_chain;    // a local answer: its chain in the top frame
  std::uint32_t local_depth;   // and its place in that chain; chain -1: none
};

}  // namespace brenvox
