// The compiler's one door to run-time values: every literal the lexer scans
// and every name value the compiler builds is made, shown, encoded and freed
// here, so the compiler itself never looks inside a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brenvox {

struct ValueRecord;

// What the code-stream encoder needs of a value.
struct LiteralView {
  std::uint32_t type_word;
  bool is_null;
  const std::uint8_t* data;  // the value's data in its storage form
};

// Constructors; each returns a constant value (ownership flag 1), or null when
// memory runs out.
ValueRecord* literal_integer(std::int32_t v);
ValueRecord* literal_float(double v);
// digits: decimal digits with at most one '.', no sign; length and scale of the
// packed decimal; money selects storage code 15 over 16; negate makes it
// negative after the conversion.
ValueRecord* literal_decimal(const char* digits, std::size_t n, unsigned length,
                             unsigned scale, bool money, bool negate);
// Variable-length text (storage code 7); trailing blanks are stored as zeros.
ValueRecord* literal_varchar(const char* bytes, std::size_t n);
// Variable-length binary (storage code 3).
ValueRecord* literal_varbin(const std::uint8_t* bytes, std::size_t n);
// An object-name value (storage code 4) holding the name and a zero byte.
ValueRecord* literal_name(const char* name);

LiteralView literal_view(const ValueRecord* v);

// Frees the value whatever its ownership flag (the holder of a compiled
// literal is its node or token).
void literal_free(ValueRecord* v);

// Printable form for messages: integers, floats, decimals and money in single
// quotes (money with "$"), texts in double quotes, cut to fit 31 characters;
// other types give the empty text. out holds 32 bytes.
void literal_describe(const ValueRecord* v, char* out);

// Stable text for program dumps, e.g. "INTEGER 5" or "VARCHAR 'ab'".
std::string literal_dump(const ValueRecord* v);

}  // namespace brenvox
