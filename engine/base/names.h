// Names and short texts shared by the whole engine. DAL names (symbols,
// tables, columns, databases, users) compare without regard to case, always
// through the one upper-case map below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/table_descriptor.h"

namespace brenvox {

constexpr std::size_t kNameMax = 31;         // characters of a name
constexpr std::size_t kNameBuffer = kNameMax + 1;

// The Windows-1252 upper-case map: a-z to A-Z, à..þ to À..Þ (except ÷),
// š to Š, œ to Œ, ž to Ž and ÿ to Ÿ; every other byte maps to itself. The
// engine and the dataserver order and compare names through it alone.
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

// Sets of column numbers 1 to 256: bit n - 1 stands for column n.
struct ColumnSet {
  std::uint32_t words[8] = {};
};
// Adds a column; numbers outside 1 to 256 are ignored.
void column_set_add(ColumnSet* set, int column);
// 1 when every column of b is also in a.
int bitset_contains(const ColumnSet& a, const ColumnSet& b);
// 1 when the set covers all columns of one primary or unique key.
int columns_cover_table_key(const TableDescriptor& table, const ColumnSet& columns);

// Options of connection texts: a backslash, one letter (or two when letter2
// is not 0) and a value, as in "\r server \d sales". Letters match without
// regard to case. 1 when the option has a non-empty value, copied into the
// buffer (at most size - 1 characters); with no buffer the answer is 1 without
// copying. Without a letter the whole text is the value.
int get_backslash_option(const char* text, char letter, char letter2, std::size_t size,
                         char* buffer);

// The scanner of colon-separated words: one process-wide cursor, used under
// the busy flag.
void set_arg_cursor(const char* text);
const char* get_arg_cursor();
// The next field, copied into the buffer (quotes and escaping backslashes
// removed), or null at the end of the text or of the line. A field that
// begins with a double quote runs to the closing quote. With points_separate
// a point ends a field as a colon does; with refuse_options a field that
// begins with a backslash option gives null (and is passed over).
char* next_arg_word(char* buffer, std::size_t size, int points_separate, int refuse_options);

// 16-bit character strings, terminated by a zero character.
std::size_t wstr_len(const std::uint16_t* text);
int wstr_compare(const std::uint16_t* a, const std::uint16_t* b);

// Writes the text of an internal assertion into the buffer.
void format_assertion(const char* expression, const char* file, int line, char* buffer,
                      std::size_t size);
// Builds the assertion text into a buffer of its own and answers 1: nothing
// is shown, logged or raised, and the caller goes on.
int assert_report(const char* expression, const char* file, int line);

}  // namespace brenvox
