// A name's resolution remembered where the name is used again and again
// (a statement node), so that a repeated lookup costs two compares.
#pragma once

#include <cstdint>

namespace brenvox {

struct SymbolRecord;

// Valid while no symbol table changed that the lookup read: see
// symbol_find_cached in symbols.h. Zeroed means empty.
struct SymbolCache {
  const char* name;  // the text looked up (by address)
  std::uint64_t globals_epoch;
  std::uint64_t frame_serial;
  SymbolRecord* symbol;
};

}  // namespace brenvox
