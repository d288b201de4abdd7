#pragma once
// Cutting a print script into lines, a line into its command and fields, and
// reading numbers from fields.
#include <cstddef>
#include <string_view>
#include <vector>

namespace brenvox::stampa {

inline constexpr size_t kMaxLineLength = 3140;  // the two command letters included
inline constexpr size_t kMaxFields = 10;

// Yields the lines of a script text. A line ends at any byte of code 13 or
// less; a line longer than the limit is cut there and the rest of it, up to
// its line end, is dropped so that no command is taken from inside it.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line);

 private:
  std::string_view rest_;
};

struct ScriptLine {
  std::string_view command;             // empty for a line of fewer than two bytes
  std::vector<std::string_view> fields; // those the line reaches, at most kMaxFields

  std::string_view field(size_t index) const {
    return index < fields.size() ? fields[index] : std::string_view();
  }
};

// The command is the first two bytes; the rest is split at each "|". Fields
// past the last one kept are dropped.
ScriptLine split_line(std::string_view line);

// A decimal number read from the start of the field (blanks, sign, digits,
// point, exponent); reading stops at the first byte that does not fit; no
// number gives 0.
float number_field(std::string_view field);

// The leading integer of the field, 0 when there is none.
int integer_field(std::string_view field);

}  // namespace brenvox::stampa
