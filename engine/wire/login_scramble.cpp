// Login text scrambling and its reversal.
#include "engine/wire/login_scramble.h"

#include <algorithm>
#include <cstring>

namespace brenvox::wire {
namespace {

// Hides a short text in a field of random bytes and gets it back. Scrambling adds the key, shifts
// left, permutes the bytes and shifts right. Reversal undoes these steps from last to first, so a
// change to one direction needs its mirror in the other.
constexpr unsigned kCarry = 8 - kScrambleShift;

// The bytes as one bit string, most significant bit first, moved by the
// scramble shift; bits pushed past either end are lost, zeros come in.
void shift_left(std::uint8_t* w, std::size_t count) {
  // Ascending order reads each next byte before it is overwritten: hex 12 34 becomes 91 A0.
  for (std::size_t i = 0; i + 1 < count; ++i)
    w[i] = static_cast<std::uint8_t>(w[i] << kScrambleShift | w[i + 1] >> kCarry);
  if (count) w[count - 1] = static_cast<std::uint8_t>(w[count - 1] << kScrambleShift);
}

void shift_right(std::uint8_t* w, std::size_t count) {
  // Descending for the same reason: 91 A0 goes back to 12 34.
  for (std::size_t i = count; i-- > 1;)
    w[i] = static_cast<std::uint8_t>(w[i] >> kScrambleShift | w[i - 1] << kCarry);
  if (count) w[0] = static_cast<std::uint8_t>(w[0] >> kScrambleShift);
}

std::size_t block_offset(std::size_t field, std::size_t n) { return (field - (n + 2) - 2) / 2; }

}  // namespace

// Recursion takes the first half and the loop the last, while an odd middle byte stays put. The
// net effect is a reversal: abcde, decab, edcab, edcba.
void permute_halves(std::uint8_t* p, std::size_t m) {
  while (m > 1) {
    const std::size_t h = m / 2;
    std::swap_ranges(p, p + h, p + (m - h));
    permute_halves(p, h);
    p += m - h;
    m = h;
  }
}

// Undoes the steps of permute_halves in reverse order.
void unpermute_halves(std::uint8_t* p, std::size_t m) {
  if (m <= 1) return;
  const std::size_t h = m / 2;
  unpermute_halves(p + (m - h), h);
  unpermute_halves(p, h);
  std::swap_ranges(p, p + h, p + (m - h));
}

void scramble_login_text(const char* text, std::span<const std::uint8_t> noise, std::span<std::uint8_t> field) {
  const std::size_t size = field.size();
  if (size < 4 || noise.size() != size) return;
  const std::size_t n = std::min(text ? std::strlen(text) : 0, size - 4);
  std::copy(noise.begin(), noise.end(), field.begin());
  const std::uint8_t key = field[size - 1];

  std::uint8_t w[256] = {};
  // The lead byte takes in the first character's top three bits, which the left shift would
  // otherwise lose.
  w[0] = static_cast<std::uint8_t>(field[kScrambleLeadPosition % size] << kScrambleShift);
  for (std::size_t i = 1; i <= n; ++i) w[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i - 1]) + key);
  shift_left(w, n + 1);
  permute_halves(w, n + 1);
  // This extra byte catches the three bits that the right shift pushes out of w[n].
  w[n + 1] = static_cast<std::uint8_t>(field[n + 1] >> kScrambleShift);
  shift_right(w, n + 2);

  std::memcpy(field.data() + block_offset(size, n), w, n + 2);
  field[size - 2] = static_cast<std::uint8_t>(~(n + 2 + key));
}

std::optional<std::string> unscramble_login_text(std::span<const std::uint8_t> field) {
  const std::size_t size = field.size();
  if (size < 4 || size > 256) return std::nullopt;
  const std::uint8_t key = field[size - 1];
  // The arithmetic wraps at 256: with n = 5 and key FE the check byte is FA, which gives back 7
  // here.
  const std::size_t block = static_cast<std::uint8_t>(~field[size - 2] - key);
  // Keeps n and the block offset from wrapping below zero.
  if (block < 2 || block + 2 > size) return std::nullopt;
  const std::size_t n = block - 2;

  std::uint8_t w[256];
  std::memcpy(w, field.data() + block_offset(size, n), block);
  // Reverse of the right shift: the first n + 1 bytes come back whole.
  shift_left(w, block);
  unpermute_halves(w, n + 1);
  shift_right(w, n + 1);
  std::string text(n, '\0');
  for (std::size_t i = 1; i <= n; ++i) text[i - 1] = static_cast<char>(static_cast<std::uint8_t>(w[i] - key));
  return text;
}

}  // namespace brenvox::wire
