// Object and column lookups by name, and the wildcard comparison that
// DESCRIBE patterns use.
#include "engine/dictionary/dictionary_lookups.h"

#include <algorithm>
#include <string_view>

#include "engine/base/error_codes.h"

namespace brenvox::dictionary {

// Turns names into what the cache identifies objects by: an owner and name into an object key, or
// a table key and column name into a column number. Both lookups search the user's shared
// dictionary and write their output only on success. The wildcard comparison stands apart from
// them, works on plain character ranges and answers 0 for a match.
ErrorCode lookup_object(const DatabaseUserEntry& user, const char* owner, const char* name, ObjectKey* key) {
  const RecordView r = user.dictionary->find_by_owner_name(owner, name);
  if (!r) return err::kUnknownObject;
  *key = r.key();
  return err::kOk;
}

code::ErrorWord lookup_table_column(const DatabaseUserEntry& user, ObjectKey table, const char* column_name,
                                    std::uint16_t* column_number) {
  // Only the id part of the key is used; the kind is fixed to table, so a view's key is not
  // searched for as a view.
  const RecordView t = user.dictionary->find_object(wire::OK_TABLE, wire::key_id(table));
  if (!t) return code::error_word(code::kContextTable, err::kUnknownTable);
  const ColumnView c = DictionaryArea::find_column_by_name(t, column_name);
  if (!c) return code::error_word(code::kContextColumn, err::kUnknownColumn);
  *column_number = c.number();
  return 0;
}

namespace {

// Compares as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
int byte_order(char pattern, char name) {
  return static_cast<unsigned char>(pattern) < static_cast<unsigned char>(name) ? -1 : 1;
}

}  // namespace

int wildcard_compare(std::size_t pattern_length, const char* pattern_text, std::size_t name_length,
                     const char* name_text, bool exact) {
  std::string_view pattern(pattern_text, pattern_length), name(name_text, name_length);
  while (!pattern.empty() && !name.empty()) {
    const char p = pattern.front();
    if (p == name.front()) {
      pattern.remove_prefix(1);
      name.remove_prefix(1);
    } else if (exact) {
      return byte_order(p, name.front());
    } else if (p == '?') {
      pattern.remove_prefix(1);
      name.remove_prefix(1);
    } else if (p == '*') {
      if (pattern.size() == 1) return 0;
      pattern.remove_prefix(1);
      const std::size_t segment_end = std::min(pattern.find_first_of("*?"), pattern.size());
      if (segment_end == 0) return -1;  // "**" or "*?": an empty segment
      const std::string_view segment = pattern.substr(0, segment_end);
      if (segment_end == pattern.size()) {
        // The last segment must end the name.
        if (segment.size() > name.size()) return -1;
        return name.substr(name.size() - segment.size()) == segment ? 0 : -1;
      }
      // Skips to the segment's first occurrence: "*an*s" against "bananas" finds "an" at 1 and
      // leaves "*s" against "anas", which the ending "s" then matches.
      const std::size_t found = name.find(segment);
      if (found == std::string_view::npos) return -1;
      pattern.remove_prefix(segment.size());
      name.remove_prefix(found + segment.size());
    } else {
      return byte_order(p, name.front());
    }
  }
  if (pattern.empty() && name.empty()) return 0;
  if (pattern.empty()) return -1;
  // Lets a final star match nothing, so "ab*" accepts "ab".
  if (pattern == "*" && !exact) return 0;
  return 1;
}

}  // namespace brenvox::dictionary
