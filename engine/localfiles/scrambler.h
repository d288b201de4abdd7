// The byte scrambler of "#" files. A scrambled file starts with a header:
// the tag bytes 0 and 1 and eight seed bytes; every byte after it is combined
// with a key stream that runs from the seed, so reading undoes exactly what
// writing did as long as both run from the header on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

constexpr std::size_t kScrambleHeaderBytes = 10;

struct ScramblerState {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

// A new header with fresh seed bytes (from the tick count and the clock),
// and the state that scrambles the bytes after it.
void scrambler_new_header(std::uint8_t header[kScrambleHeaderBytes], ScramblerState* state);
// 1 and the state when the bytes begin with a complete header, else 0.
int scrambler_read_header(const std::uint8_t* bytes, std::size_t count, ScramblerState* state);
// The state before any header has been seen.
ScramblerState scrambler_initial();
// Scrambles or unscrambles one byte (the same operation) and steps the state.
std::uint8_t scrambler_apply(ScramblerState* state, std::uint8_t byte);

}  // namespace brenvox
