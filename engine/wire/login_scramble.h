// The scrambled password field of the login request. The text is mixed with
// a random key byte, bit-shifted, byte-permuted and placed among random
// padding, with a check byte and the key at the end:
//
//   0 .. S-3  padding, with the block of n + 2 bytes at (S - n - 4) / 2
//   S-2       NOT (n + 2 + key)
//   S-1       key
//
// The engine scrambles, the dataserver reverses. Both sides share the shift
// and lead-byte constants below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brenvox::wire {

constexpr std::size_t kLoginPasswordField = 12;
// The longest text whose block fits before the two trailer bytes.
constexpr std::size_t kLoginPasswordMax = kLoginPasswordField - 4;

// Bits of the rotations, and the padding byte that seeds the lead byte.
constexpr unsigned kScrambleShift = 3;
constexpr std::size_t kScrambleLeadPosition = 1;

// Fills field (noise.size() bytes) from text and the random bytes of noise;
// the last noise byte is the key. The text is cut to the longest that fits.
void scramble_login_text(const char* text, std::span<const std::uint8_t> noise, std::span<std::uint8_t> field);
// The text of a field, or nullopt when its check byte or length does not
// fit the field.
std::optional<std::string> unscramble_login_text(std::span<const std::uint8_t> field);

// The recursive half swap of the scrambler, in place, and its inverse.
void permute_halves(std::uint8_t* bytes, std::size_t count);
void unpermute_halves(std::uint8_t* bytes, std::size_t count);

}  // namespace brenvox::wire
