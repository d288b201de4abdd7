/*
 * Produces the key stream of scrambled files from two 32-bit halves seeded by the header. Writing
 * starts with scrambler_new_header and reading with scrambler_read_header; both then pass each
 * byte through scrambler_apply in the same order.
 */
#include "engine/localfiles/scrambler.h"

#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr std::uint32_t kKeyA = 0x5A17C3E9u;
constexpr std::uint32_t kKeyB = 0x9E3779B9u;

std::uint32_t word_at(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

ScramblerState state_from_seed(const std::uint8_t* seed) {
  ScramblerState s{kKeyA ^ word_at(seed), kKeyB ^ word_at(seed + 4)};
  if (s.b == 0) s.b = kKeyB;  // the xorshift half must never be zero
  return s;
}

}  // namespace

ScramblerState scrambler_initial() { return ScramblerState{kKeyA, kKeyB}; }

void scrambler_new_header(std::uint8_t header[kScrambleHeaderBytes], ScramblerState* state) {
  std::uint32_t tick = clock_tick();
  std::uint64_t wall = static_cast<std::uint64_t>(clock_wall_ms());
  // Folds the high half of the clock value into the low one, then spreads it by multiplication.
  std::uint32_t mixed = static_cast<std::uint32_t>(wall ^ (wall >> 32)) * 2654435761u;
  header[0] = 0;
  header[1] = 1;
  for (int i = 0; i < 4; ++i) {
    // High byte first, the order in which word_at reads the seed back.
    header[2 + i] = static_cast<std::uint8_t>(tick >> (24 - 8 * i));
    header[6 + i] = static_cast<std::uint8_t>(mixed >> (24 - 8 * i));
  }
  *state = state_from_seed(header + 2);
}

int scrambler_read_header(const std::uint8_t* bytes, std::size_t count, ScramblerState* state) {
  if (count < kScrambleHeaderBytes || bytes[0] != 0 || bytes[1] != 1) return 0;
  *state = state_from_seed(bytes + 2);
  return 1;
}

// The state advances independently of the byte, and XOR with the same key byte undoes itself.
std::uint8_t scrambler_apply(ScramblerState* s, std::uint8_t byte) {
  s->a = s->a * 1103515245u + 12345u;
  s->b ^= s->b << 13;
  s->b ^= s->b >> 17;
  s->b ^= s->b << 5;
  return static_cast<std::uint8_t>(byte ^ (s->a >> 24) ^ (s->b & 0xFF));
}

}  // namespace brenvox
