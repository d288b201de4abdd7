// Type words: the 32-bit type of every value, column and parameter, and the
// table that maps the DAL type numbers 1..27 to them and back. Type words
// travel in requests, replies and cursor descriptions, so the bit layout is
// fixed.
#pragma once

#include <cstdint>

namespace brenvox {

using TypeWord = std::uint32_t;

// Bits 0-4 of a type word.
enum StorageCode : unsigned {
  SC_NONE = 0,
  SC_UNICODE = 1,
  SC_BINARY = 2,
  SC_VARBINARY = 3,
  SC_OBJNAME = 4,
  SC_CSTRING = 5,
  SC_CHAR = 6,
  SC_VARCHAR = 7,
  SC_TIME = 8,
  SC_DATE = 9,
  SC_TIMESTAMP = 10,
  SC_BOOLEAN = 11,
  SC_UNSIGNED = 12,
  SC_SIGNED = 13,
  SC_FLOAT = 14,
  SC_MONEY = 15,
  SC_DECIMAL = 16,
  SC_LONGBIN = 19,
  SC_LONGCHAR = 20,
  SC_CURSOR = 30,
  SC_GENERIC = 31,
};

// DAL type numbers (the type keywords' token codes minus 80; the item types
// of the client API).
enum DalTypeNumber : unsigned {
  DAL_BOOLEAN = 1,
  DAL_SMALLINT = 2,
  DAL_INTEGER = 3,
  DAL_SMALLFLOAT = 4,
  DAL_FLOAT = 5,
  DAL_DATE = 6,
  DAL_TIME = 7,
  DAL_TIMESTAMP = 8,
  DAL_CHAR = 9,
  DAL_DECIMAL = 10,
  DAL_MONEY = 11,
  DAL_VARCHAR = 12,
  DAL_VARBINARY = 13,
  DAL_LONGCHAR = 14,
  DAL_LONGBIN = 15,
  DAL_CURSOR = 16,
  DAL_OBJNAME = 17,
  DAL_GENERIC = 18,
  DAL_INT8 = 19,
  DAL_TINYINT = 20,
  DAL_UINT16 = 21,
  DAL_UINT32 = 22,
  DAL_REAL10 = 23,
  DAL_REAL12 = 24,
  DAL_BINARY = 25,
  DAL_CSTRING = 26,
  DAL_UNICODE = 27,
};

constexpr unsigned kDalTypeCount = 27;
constexpr std::uint32_t kMaxTypeLength = 0xFFFFF;  // 20-bit length field
constexpr unsigned kScaleUndeclared = 63;          // decimal without a declared scale
constexpr unsigned kMaxDecimalScale = 60;

constexpr unsigned type_storage(TypeWord w) { return w & 0x1F; }
constexpr unsigned type_scale(TypeWord w) { return (w >> 5) & 0x7F; }
constexpr std::uint32_t type_length(TypeWord w) { return w >> 12; }
constexpr TypeWord type_word_of(unsigned storage, std::uint32_t length, unsigned scale = 0) {
  return (length << 12) | ((scale & 0x7F) << 5) | (storage & 0x1F);
}
constexpr TypeWord type_with_storage(TypeWord w, unsigned storage) {
  return (w & ~TypeWord{0x1F}) | (storage & 0x1F);
}
constexpr TypeWord type_with_length(TypeWord w, std::uint32_t length) {
  return (w & 0xFFF) | (length << 12);
}

// Base type word of each DAL type number; entry 0 is 0.
extern const TypeWord dal_base_type_words[kDalTypeCount + 1];

// The type word of a DAL type number with a length (characters, bytes or
// digits) and a scale; 0 for an unknown number, GENERIC, or a length or
// scale out of bounds.
TypeWord make_type_word(unsigned type_number, std::int64_t length, std::int64_t scale);

// The DAL type number of a type word, 0 when it has none.
unsigned dal_type_of_word(TypeWord w);

// Characters, bytes or digits that the type holds (no count prefix or
// terminator).
std::uint32_t type_logical_length(TypeWord w);

}  // namespace brenvox
