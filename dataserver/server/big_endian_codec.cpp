// Big-endian fields and the top-down bit-field layout of packed words, each
// word spelled out field by field.
#include "dataserver/server/big_endian_codec.h"

#include <cstring>

namespace dataserver {
namespace {

std::uint32_t read_big(const std::uint8_t* p) {
  // Bytes are widened to 32 bits before shifting, since a plain int shifted by 24 would run into
  // its sign bit for bytes of 0x80 and up.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}
void write_big(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
// Copied with memcpy because a field may lie at any address, aligned or not.
std::uint32_t read_host(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void write_host(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

// The width must stay below 32, or the shift that builds the mask is undefined.
std::uint32_t bits(std::uint32_t word, unsigned from, unsigned width) { return (word >> from) & ((1u << width) - 1); }

// Type word: storage code, scale, length.
std::uint32_t type_to_big(std::uint32_t h) { return bits(h, 0, 5) << 27 | bits(h, 5, 7) << 20 | h >> 12; }
// Code 3, scale 2 and length 10 are 0xA043 in the host's word and 0x1820000A in the big-endian
// one; this undoes that mapping field by field.
std::uint32_t type_from_big(std::uint32_t b) { return b >> 27 | bits(b, 20, 7) << 5 | bits(b, 0, 20) << 12; }

// Object key: kind, id.
std::uint32_t key_to_big(std::uint32_t h) { return bits(h, 0, 12) << 20 | h >> 12; }
// Kind 5 with id 7 is 0x7005 here and 0x00500007 in big-endian layout.
std::uint32_t key_from_big(std::uint32_t b) { return b >> 20 | bits(b, 0, 20) << 12; }

// Operator word: operand count, group, four flags, code; bits 0-15 stay home.
std::uint32_t operator_to_big(std::uint32_t h) {
  // The result fits in 16 bits: operand count 2 with code 5 gives 0x4005. The host's low half is
  // not carried.
  return bits(h, 16, 3) << 13 | bits(h, 19, 4) << 9 | bits(h, 23, 1) << 8 | bits(h, 24, 1) << 7 |
         bits(h, 25, 1) << 6 | bits(h, 26, 1) << 5 | bits(h, 27, 5);
}
std::uint32_t operator_from_big(std::uint32_t b) {
  // Fills bits 16-31 only, so a decoded word has zeros in its low half.
  return bits(b, 13, 3) << 16 | bits(b, 9, 4) << 19 | bits(b, 8, 1) << 23 | bits(b, 7, 1) << 24 |
         bits(b, 6, 1) << 25 | bits(b, 5, 1) << 26 | bits(b, 0, 5) << 27;
}

// Plan-node flags: two bytes, then sixteen single bits in reverse.
std::uint32_t node_flags_to_big(std::uint32_t h) {
  std::uint32_t b = bits(h, 0, 8) << 24 | bits(h, 8, 8) << 16;
  // Host bit 16 lands on bit 15 and host bit 31 on bit 0.
  for (unsigned k = 0; k < 16; ++k) b |= bits(h, 16 + k, 1) << (15 - k);
  return b;
}
std::uint32_t node_flags_from_big(std::uint32_t b) {
  std::uint32_t h = bits(b, 24, 8) | bits(b, 16, 8) << 8;
  for (unsigned k = 0; k < 16; ++k) h |= bits(b, 15 - k, 1) << (16 + k);
  return h;
}

// Flag word: twelve single bits from bit 20; the number below stays home.
std::uint32_t flag_bits_to_big(std::uint32_t h) {
  std::uint32_t b = 0;
  // Host bit 20 goes to bit 11 and bit 31 to bit 0; the twenty bits below are dropped and come
  // back as zero.
  for (unsigned k = 0; k < 12; ++k) b |= bits(h, 20 + k, 1) << (11 - k);
  return b;
}
std::uint32_t flag_bits_from_big(std::uint32_t b) {
  std::uint32_t h = 0;
  for (unsigned k = 0; k < 12; ++k) h |= bits(b, 11 - k, 1) << (20 + k);
  return h;
}

}  // namespace

// Converts the field in place and returns the host's value in both directions, so a caller can use
// the number whether it decodes or encodes.
std::uint16_t BigEndianCodec::u16(std::uint8_t* field) const {
  std::uint16_t host;
  if (decode_) {
    host = static_cast<std::uint16_t>(field[0] << 8 | field[1]);
    std::memcpy(field, &host, sizeof host);
  } else {
    // The value is taken out whole before the bytes are written, because both forms share the same
    // storage.
    std::memcpy(&host, field, sizeof host);
    field[0] = static_cast<std::uint8_t>(host >> 8);
    field[1] = static_cast<std::uint8_t>(host);
  }
  return host;
}

std::uint32_t BigEndianCodec::u32(std::uint8_t* field) const {
  if (decode_) {
    const std::uint32_t host = read_big(field);
    write_host(field, host);
    return host;
  }
  const std::uint32_t host = read_host(field);
  write_big(field, host);
  return host;
}

// A float's bit pattern read as one 64-bit number.
void BigEndianCodec::f64(std::uint8_t* field) const {
  std::uint64_t raw = 0;
  if (decode_) {
    for (int i = 0; i < 8; ++i) raw = raw << 8 | field[i];
    std::memcpy(field, &raw, sizeof raw);
    return;
  }
  std::memcpy(&raw, field, sizeof raw);
  // Filled from the last byte back, as the lowest byte of raw is shifted out first.
  for (int i = 7; i >= 0; --i, raw >>= 8) field[i] = static_cast<std::uint8_t>(raw);
}

// The two maps must be inverses of each other. Decoding puts the bytes in order before it moves
// the bit fields; encoding moves the fields first. The returned word is in host layout either way,
// but when encoding it still has any bits the map drops.
std::uint32_t BigEndianCodec::word(std::uint8_t* field, WordMap to_big, WordMap from_big) const {
  if (decode_) {
    const std::uint32_t host = from_big(read_big(field));
    write_host(field, host);
    return host;
  }
  const std::uint32_t host = read_host(field);
  write_big(field, to_big(host));
  return host;
}

brenvox::TypeWord BigEndianCodec::type_word(std::uint8_t* field) const { return word(field, type_to_big, type_from_big); }
std::uint32_t BigEndianCodec::key_word(std::uint8_t* field) const { return word(field, key_to_big, key_from_big); }
std::uint32_t BigEndianCodec::operator_word(std::uint8_t* field) const {
  return word(field, operator_to_big, operator_from_big);
}
std::uint32_t BigEndianCodec::node_flags(std::uint8_t* field) const {
  return word(field, node_flags_to_big, node_flags_from_big);
}
std::uint32_t BigEndianCodec::flag_bits(std::uint8_t* field) const {
  return word(field, flag_bits_to_big, flag_bits_from_big);
}

}  // namespace dataserver
