// Names and short texts shared by the whole engine. DAL names (symbols,
// tables, columns, databases, users) compare without regard to case, always
// through the one upper-case map below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

constexpr std::size_t kNameMax = 31;         // characters of a name
constexpr std::size_t kNameBuffer = kNameMax + 1;

// a-z to A-Z and the eleven accented letter pairs of the lexer's character
// set; every other byte maps to itself.
extern const unsigned char upper_map[256];

inline unsigned char upper_byte(unsigned char c) { return upper_map[c]; }

// Negative, 0 or positive as a sorts before, equal to or after b, case-free.
int compare_nocase(const char* a, const char* b);
inline int names_differ(const char* a, const char* b) { return compare_nocase(a, b); }

// PJW hash over the upper-cased bytes; "" hashes to 0.
std::uint32_t name_hash(const char* text);

// Copies at most 31 characters and terminates (dst holds kNameBuffer bytes).
void copy_name31(char* dst, const char* src);

// 1 when text is "system" in any case; 0 for null.
int is_system_name(const char* text);

// Copies at most size - 1 characters and terminates.
void str_copy_bounded(std::size_t size, char* dst, const char* src);
// Appends what fits in size - 1 characters; a full destination is left alone.
void str_append_bounded(std::size_t size, char* dst, const char* src);
// Length of text, counting at most limit characters.
std::size_t str_length_bounded(const char* text, std::size_t limit);

}  // namespace brenvox
