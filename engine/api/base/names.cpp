/*
 * Comparison and hashing both fold bytes through one upper-case table built at compile time, so
 * names that compare equal also hash equal. The bounded text functions share one length count that
 * never reads past its limit, and appending is a bounded copy into the space that is left.
 */
#include "engine/api/base/names.h"

#include <cstring>

namespace brenvox {

namespace {
// The map starts as the identity, so bytes without a capital pass through unchanged, then the
// plain and accented letters are overwritten.
constexpr auto build_upper_map() {
  struct Map { unsigned char m[256]; } map{};
  for (int i = 0; i < 256; ++i) map.m[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) map.m[c] = static_cast<unsigned char>(c - 'a' + 'A');
  // Accented lower-case letters and their capitals in the lexer's 8-bit set.
  constexpr unsigned char pairs[][2] = {
      {0x88, 0xCB}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81}, {0x8E, 0x83}, {0x96, 0x84},
      {0x9A, 0x85}, {0x9B, 0xCD}, {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}};
  for (const auto& p : pairs) map.m[p[0]] = p[1];
  return map;
}
constexpr auto kUpper = build_upper_map();
}  // namespace

const unsigned char upper_map[256] = {
#define ROW(i) kUpper.m[i], kUpper.m[i + 1], kUpper.m[i + 2], kUpper.m[i + 3], \
               kUpper.m[i + 4], kUpper.m[i + 5], kUpper.m[i + 6], kUpper.m[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

int compare_nocase(const char* a, const char* b) {
  auto pa = reinterpret_cast<const unsigned char*>(a);
  auto pb = reinterpret_cast<const unsigned char*>(b);
  while (*pa && *pb && upper_map[*pa] == upper_map[*pb]) {
    ++pa;
    ++pb;
  }
  // The terminator takes part in the result, so a prefix sorts first: "ab" against "abc" gives 0 -
  // 67 = -67.
  return static_cast<int>(upper_map[*pa]) - static_cast<int>(upper_map[*pb]);
}

std::uint32_t name_hash(const char* text) {
  std::uint32_t h = 0;
  for (auto p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h = (h << 4) + upper_map[*p];
    // The top four bits are folded into bits 4 to 7 and then cleared: 0x40000000 in g flips bit
    // 0x40. The hash thus stays below 2^28 and the next shift by four drops nothing.
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

void copy_name31(char* dst, const char* src) { str_copy_bounded(kNameBuffer, dst, src); }

int is_system_name(const char* text) {
  return text != nullptr && compare_nocase(text, "system") == 0 ? 1 : 0;
}

void str_copy_bounded(std::size_t size, char* dst, const char* src) {
  if (size == 0) return;
  std::size_t n = str_length_bounded(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

void str_append_bounded(std::size_t size, char* dst, const char* src) {
  std::size_t used = str_length_bounded(dst, size);
  // This also covers a destination with no terminator within size, where used equals size.
  // Otherwise, with size 8 and "abc", used is 3 and five bytes remain, room for four characters
  // and the terminator.
  if (used + 1 >= size) return;
  str_copy_bounded(size - used, dst + used, src);
}

std::size_t str_length_bounded(const char* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

}  // namespace brenvox
