// The dataserver's own reader and writer for a client that takes it for a
// big-endian machine: numbers in big-endian byte order, and packed words
// with their bit-fields laid out from the most significant bit. Written
// with explicit byte stores, apart from the engine's converters, so that a
// mistake in one cannot be cancelled by the same mistake in the other.
#pragma once

#include "engine/wire/byte_order_conversion.h"

namespace dataserver {

class BigEndianCodec final : public brenvox::wire::FieldCodec {
 public:
  // decode: a received request becomes this host's; encode: a reply built
  // in this host's order leaves big-endian.
  enum class Mode { decode, encode };
  explicit BigEndianCodec(Mode mode) : decode_(mode == Mode::decode) {}
  std::uint16_t u16(std::uint8_t* field) const override;
  std::uint32_t u32(std::uint8_t* field) const override;
  void f64(std::uint8_t* field) const override;
  brenvox::TypeWord type_word(std::uint8_t* field) const override;
  std::uint32_t key_word(std::uint8_t* field) const override;
  std::uint32_t operator_word(std::uint8_t* field) const override;
  std::uint32_t node_flags(std::uint8_t* field) const override;
  std::uint32_t flag_bits(std::uint8_t* field) const override;

 private:
  using WordMap = std::uint32_t (*)(std::uint32_t);
  std::uint32_t word(std::uint8_t* field, WordMap to_big, WordMap from_big) const;
  bool decode_;
};

}  // namespace dataserver
