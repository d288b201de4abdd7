/*
 * Text and name helpers for the engine, together with column sets and command-line parsing.
 * Comparison and hashing both fold case through upper_map, so names that compare equal also hash
 * equal. The bounded string functions take the full buffer size and leave room for the terminator.
 * The key check builds on the column bit sets, and next_arg_word walks the text given to
 * set_arg_cursor, keeping its place in a shared cursor between calls.
 */
#include "engine/base/names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace brenvox {

namespace {
constexpr auto build_upper_map() {
  struct Map { unsigned char m[256]; } map{};
  for (int i = 0; i < 256; ++i) map.m[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) map.m[c] = static_cast<unsigned char>(c - 'a' + 'A');
  // Windows-1252, the system's text encoding: à..þ sit 32 above À..Þ (÷ is
  // no letter); four more pairs lie apart.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) map.m[c] = static_cast<unsigned char>(c - 0x20);
  constexpr unsigned char pairs[][2] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const auto& p : pairs) map.m[p[0]] = p[1];
  return map;
}
constexpr auto kUpper = build_upper_map();
}  // namespace

// An array cannot be initialised from another array, so the macro lists the elements one by one.
// They are constants, which makes the table ready before any dynamic initialisation runs.
const unsigned char upper_map[256] = {
#define ROW(i) kUpper.m[i], kUpper.m[i + 1], kUpper.m[i + 2], kUpper.m[i + 3], \
               kUpper.m[i + 4], kUpper.m[i + 5], kUpper.m[i + 6], kUpper.m[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

// Returns the difference of the first folded bytes that differ, with the terminator counting as 0:
// "Ab" against "aC" gives -1, and "ab" sorts before "abc". Unsigned bytes put accented letters
// after ASCII.
int compare_nocase(const char* a, const char* b) {
  auto pa = reinterpret_cast<const unsigned char*>(a);
  auto pb = reinterpret_cast<const unsigned char*>(b);
  while (*pa && *pb && upper_map[*pa] == upper_map[*pb]) {
    ++pa;
    ++pb;
  }
  return static_cast<int>(upper_map[*pa]) - static_cast<int>(upper_map[*pb]);
}

std::uint32_t name_hash(const char* text) {
  std::uint32_t h = 0;
  for (auto p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h = (h << 4) + upper_map[*p];
    // The top four bits are folded back into bits 4 to 7 and then cleared, so the next shift loses
    // nothing and the result stays below 2^28. For "ab" the steps are 65, then 65 * 16 + 66 =
    // 1106.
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
  // The bounded length reads at most size - 1 bytes of src, so size 4 turns "hello" into "hel".
  std::size_t n = str_length_bounded(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

void str_append_bounded(std::size_t size, char* dst, const char* src) {
  std::size_t used = str_length_bounded(dst, size);
  // This also covers a dst with no terminator within size, which is left unchanged. Otherwise the
  // remainder is cut to fit: size 5 with "ab" and "cdef" gives "abcd".
  if (used + 1 >= size) return;
  str_copy_bounded(size - used, dst + used, src);
}

std::size_t str_length_bounded(const char* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

}  // namespace brenvox

namespace brenvox {

void column_set_add(ColumnSet* set, int column) {
  if (column < 1 || column > 256) return;
  // Columns count from 1, so column 33 becomes bit 0 of word 1. The range check above keeps the
  // index within the eight words.
  set->words[(column - 1) / 32] |= 1u << ((column - 1) % 32);
}

int bitset_contains(const ColumnSet& a, const ColumnSet& b) {
  for (int i = 0; i < 8; ++i)
    if ((a.words[i] & b.words[i]) != b.words[i]) return 0;
  return 1;
}

// Answers whether the columns include all parts of at least one primary or unique key. For a key
// on columns 2 and 5, the set {2, 5, 7} is enough and {2} is not.
int columns_cover_table_key(const TableDescriptor& table, const ColumnSet& columns) {
  for (const TableKey& key : table.keys) {
    if (key.kind != kKeyPrimary && key.kind != kKeyUnique) continue;
    // Ordinary columns are numbered from 1, while composite ones have their own number range and
    // are stored from composite_base on.
    std::size_t index = key.column >= kFirstCompositeColumn
                            ? table.composite_base + (key.column - kFirstCompositeColumn)
                            : static_cast<std::size_t>(key.column) - 1;
    if (key.column == 0 || index >= table.columns.size()) continue;
    const DictionaryColumn& column = table.columns[index];
    ColumnSet needed;
    if (column.components.empty()) {
      column_set_add(&needed, column.number);
    } else {
      for (std::int16_t part : column.components) column_set_add(&needed, part);
    }
    // An empty set is contained in any other, so without this test a key with no usable column
    // would count as covered.
    bool any = false;
    for (std::uint32_t word : needed.words) any = any || word != 0;
    if (any && bitset_contains(columns, needed)) return 1;
  }
  return 0;
}

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads an option value at p; *end is where reading stopped. 1 for a
// non-empty value.
int get_option_value(const char* p, std::size_t size, char* buffer, const char** end) {
  while (is_blank(*p)) ++p;
  // Without a buffer the caller asks only whether the option is present, so even an empty value
  // answers 1.
  if (buffer == nullptr || size < 1) {
    *end = p;
    return 1;
  }
  std::size_t n = 0;
  while (*p != '\0' && !is_line_end(*p) && n + 1 < size) {
    // A doubled backslash stands for one literal backslash in the value; a single one ends it.
    if (*p == '\\') {
      if (p[1] != '\\') break;  // the next option begins
      ++p;
    }
    buffer[n++] = *p++;
  }
  while (n > 0 && is_blank(buffer[n - 1])) --n;
  buffer[n] = '\0';
  *end = p;
  return n > 0 ? 1 : 0;
}

const char* g_arg_cursor = nullptr;

}  // namespace

int get_backslash_option(const char* text, char letter, char letter2, std::size_t size,
                         char* buffer) {
  if (text == nullptr || *text == '\0') return 0;
  const char* end = nullptr;
  if (letter == '\0') return get_option_value(text, size, buffer, &end);
  const char* p = text;
  for (;;) {
    while (*p != '\0' && *p != '\\' && !is_line_end(*p)) ++p;
    if (*p != '\\') return 0;
    ++p;
    if (lower_ascii(*p) != lower_ascii(letter)) continue;
    const char* value = p + 1;
    if (letter2 != '\0') {
      if (lower_ascii(p[1]) != lower_ascii(letter2)) continue;
      ++value;
    }
    if (get_option_value(value, size, buffer, &end)) return 1;
    // An option with an empty value does not end the search. In "\N \N abc" the first N yields
    // nothing, reading stops at the second backslash, and the next round returns "abc".
    p = end;
  }
}

void set_arg_cursor(const char* text) { g_arg_cursor = text; }

const char* get_arg_cursor() { return g_arg_cursor; }

// Returns the next field, separated by ':' and, with points_separate, also by '.'. Thus "ab:c.d"
// gives "ab" and "c.d", or "ab", "c" and "d". An empty field between two separators comes back as
// empty text, while a null pointer means the end, a refused option or no buffer.
char* next_arg_word(char* buffer, std::size_t size, int points_separate, int refuse_options) {
  const char* start = g_arg_cursor;
  if (start == nullptr || *start == '\0' || is_line_end(*start)) return nullptr;
  const char* p = start;
  if (*p == '"') {
    // Separators inside quotes belong to the field, and a backslash carries the character after it
    // along, so an escaped quote does not close the field.
    ++p;
    while (*p != '"' && *p != '\0' && !is_line_end(*p)) p += (*p == '\\' && p[1] != '\0') ? 2 : 1;
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && !is_line_end(*p) && *p != ':' && !(points_separate && *p == '.')) ++p;
  }
  const char* field_end = p;
  // The cursor steps over one separator but stays on a terminator or line end, so later calls keep
  // returning null. It moves before the checks below, so a refused option or a call without a
  // buffer still uses up its field.
  g_arg_cursor = (*p == '\0' || is_line_end(*p)) ? p : p + 1;

  if (refuse_options) {
    const char* q = start;
    while (is_blank(*q)) ++q;
    if (q[0] == '\\' && (is_ascii_letter(q[1]) || q[1] == ':')) {
      if (buffer != nullptr && size > 0) buffer[0] = '\0';
      return nullptr;
    }
  }
  if (buffer == nullptr || size == 0) return nullptr;
  const char* q = start;
  if (*q == '"') ++q;
  std::size_t n = 0;
  while (q < field_end && *q != '"' && n + 1 < size) {
    // The backslash is dropped and the character after it copied as it stands, in unquoted fields
    // too.
    if (*q == '\\' && q + 1 < field_end) ++q;
    buffer[n++] = *q++;
  }
  buffer[n] = '\0';
  return buffer;
}

std::size_t wstr_len(const std::uint16_t* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int wstr_compare(const std::uint16_t* a, const std::uint16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // Compares the 16-bit units as unsigned numbers, without the case folding of compare_nocase.
  return static_cast<int>(*a) - static_cast<int>(*b);
}

void format_assertion(const char* expression, const char* file, int line, char* buffer,
                      std::size_t size) {
  if (expression != nullptr) {
    const char* where = file != nullptr ? file : "";
    int file_length = static_cast<int>(std::strlen(where));
    int keep = static_cast<int>(std::strlen(expression));
    // A long expression is cut to make room for the file name: 100 characters with a 20-character
    // name are cut to 68. A name of 88 or more leaves none of it.
    if (keep + file_length + 40 > 128) keep = std::max(0, 88 - file_length);
    std::snprintf(buffer, size, "Assertion failed: %.*s, file %s, line %d", keep, expression, where,
                  line);
  } else if (file != nullptr) {
    std::snprintf(buffer, size, "Driver assertion failed: file %s, line %d", file, line);
  } else {
    std::snprintf(buffer, size, "Driver assertion failed.");
  }
}

int assert_report(const char* expression, const char* file, int line) {
  // The text has static storage, so each report overwrites the one before.
  static char text[256];
  format_assertion(expression, file, line, text, sizeof text);
  return 1;
}

}  // namespace brenvox
