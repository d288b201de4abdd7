/*
 * Packs a DAL type number with its length and scale into one type word and reads such words back.
 * Packing starts from a base word per type and replaces the length, and for decimals the scale as
 * well. The way back uses a lookup table built at compile time, because integers and floats of
 * different sizes share a storage code and only the length tells them apart.
 */
#include "engine/wire/type_word.h"

namespace brenvox {

// Indexed by type number. Words with zero length bits get their length in make_type_word; entries
// 10 and 11 hold 63 in the scale bits, which a real scale replaces there.
const TypeWord dal_base_type_words[kDalTypeCount + 1] = {
    0x0,                                              // 0
    0x100B,  0x200D,  0x400D,  0x400E,  0x800E,       // 1-5
    0x4009,  0x4008,  0x800A,  0x0006,  0x07F0,       // 6-10
    0x07EF,  0x0007,  0x0003,  0x40014, 0x40013,      // 11-15
    0x401E,  0x0004,  0x001F,  0x100D,  0x100C,       // 16-20
    0x200C,  0x400C,  0xA00E,  0xC00E,  0x0002,       // 21-25
    0x0005,  0x0001,                                  // 26-27
};

TypeWord make_type_word(unsigned type_number, std::int64_t n, std::int64_t s) {
  if (type_number < 1 || type_number > kDalTypeCount || type_number == DAL_GENERIC) return 0;
  const TypeWord base = dal_base_type_words[type_number];
  // Keeps everything below the length bits, so the new length can simply be joined on.
  const TypeWord low = base & 0xFFF;
  std::int64_t length;
  switch (type_number) {
    case DAL_CHAR:
    case DAL_BINARY:
      if (n < 0 || n > kMaxTypeLength) return 0;
      length = n;
      break;
    case DAL_DECIMAL:
    case DAL_MONEY:
      // Two digits share a byte, rounded up: 9 and 10 digits both take 5 bytes.
      if (n < 1 || (n + 1) / 2 > kMaxTypeLength) return 0;
      if (s < 0 || s > kMaxDecimalScale) return 0;
      return type_word_of(type_storage(base), static_cast<std::uint32_t>((n + 1) / 2),
                          static_cast<unsigned>(s));
    case DAL_VARCHAR:
    case DAL_VARBINARY:
      if (n < 0 || n > 65535) return 0;
      // Two bytes for the count; the limit above applies to the declared length, so 65535 is
      // stored as 65537.
      length = n + 2;
      break;
    case DAL_OBJNAME:
    case DAL_CSTRING:
      if (n < 0 || n > kMaxTypeLength) return 0;
      length = n + 1;
      // Checked again after the extra byte, since a length of exactly kMaxTypeLength passes the
      // first test but no longer fits.
      if (length > kMaxTypeLength) return 0;
      break;
    case DAL_UNICODE:
      if (n < 0 || n > kMaxTypeLength) return 0;
      // Two bytes per character plus a two-byte terminator: 10 characters take 22.
      length = 2 * (n + 1);
      if (length > kMaxTypeLength) return 0;
      break;
    default:
      return base;  // fixed length
  }
  return low | (static_cast<TypeWord>(length) << 12);
}

namespace {

// Shared table of type numbers: per storage code a start index and a length
// mask; the number is entry [start + (length & mask)]. The three integer and
// float codes own 16 entries each, indexed by their length.
struct Tables {
  std::uint16_t numbers[66] = {};
  std::uint8_t start[32] = {};
  std::uint8_t mask[32] = {};
};

constexpr Tables build_tables() {
  Tables t;
  // Codes whose type number does not depend on the length, from entry 48.
  constexpr std::uint8_t fixed[][2] = {{1, 27},  {2, 25},  {3, 13},  {4, 17},  {5, 26},
                                       {6, 9},   {7, 12},  {8, 7},   {9, 6},   {10, 8},
                                       {11, 1},  {15, 11}, {16, 10}, {19, 15}, {20, 14},
                                       {30, 16}, {31, 18}};
  // The first 48 entries belong to the three codes indexed by length, so the fixed codes follow
  // them.
  std::uint8_t next = 48;
  for (const auto& f : fixed) {
    t.start[f[0]] = next;
    t.numbers[next++] = f[1];
  }
  t.start[SC_UNSIGNED] = 0;
  t.start[SC_SIGNED] = 16;
  t.start[SC_FLOAT] = 32;
  // A nonzero mask marks a code whose number depends on its length; the fixed codes keep mask 0
  // and so always read their start entry.
  t.mask[SC_UNSIGNED] = t.mask[SC_SIGNED] = t.mask[SC_FLOAT] = 15;
  t.numbers[0 + 1] = 20;
  t.numbers[0 + 2] = 21;
  t.numbers[0 + 4] = 22;
  t.numbers[16 + 1] = 19;
  t.numbers[16 + 2] = 2;
  t.numbers[16 + 4] = 3;
  t.numbers[32 + 4] = 4;
  t.numbers[32 + 8] = 5;
  t.numbers[32 + 10] = 23;
  t.numbers[32 + 12] = 24;
  return t;
}

constexpr Tables kTables = build_tables();

}  // namespace

unsigned dal_type_of_word(TypeWord w) {
  const unsigned code = type_storage(w);
  const std::uint32_t length = type_length(w);
  const unsigned mask = kTables.mask[code];
  // Start 0 alone is not enough to refuse a code, as SC_UNSIGNED starts there too; its mask tells
  // it apart.
  if (mask == 0 && kTables.start[code] == 0) return 0;  // code without a type
  // Without this a long length would wrap onto a valid entry. Lengths in range but without a type,
  // such as 3, find a 0 in the table.
  if (mask != 0 && length > mask) return 0;
  return kTables.numbers[kTables.start[code] + (length & mask)];
}

// Undoes the storage overhead that make_type_word adds. The length is unsigned, so values shorter
// than the overhead are caught and give 0 instead of wrapping.
std::uint32_t type_logical_length(TypeWord w) {
  const std::uint32_t length = type_length(w);
  switch (type_storage(w)) {
    case SC_UNICODE: return length >= 2 ? (length - 2) / 2 : 0;
    case SC_VARBINARY:
    case SC_VARCHAR: return length >= 2 ? length - 2 : 0;
    case SC_OBJNAME:
    case SC_CSTRING: return length >= 1 ? length - 1 : 0;
    case SC_MONEY:
    // The digit capacity, which is always even: 9 declared digits come back as 10.
    case SC_DECIMAL: return 2 * length;
    default: return length;
  }
}

}  // namespace brenvox
