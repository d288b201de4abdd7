// Conversion of messages, packed trees, values, rows and dictionary buffers
// between this host's byte order and that of a peer whose order differs.
// Such a peer also lays out the bit-fields of a 32-bit word from the most
// significant bit, so packed words are mirrored field by field, not only
// byte-reversed. Every conversion works in place, touches no byte outside
// the buffer it is given and follows no pointer out of it; a malformed
// buffer answers false and is left partly converted, for the caller to drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/wire/row_layout.h"
#include "engine/wire/type_word.h"

namespace brenvox::wire {

// Bits of an operator word and of a flag word that travel to a peer of the
// other order; the rest go as 0 and arrive cleared.
constexpr std::uint32_t kOperatorBitsCarried = 0xFFFF0000u;
constexpr std::uint32_t kFlagBitsCarried = 0xFFF00000u;

// Converts one field in place and answers its value in host terms, so that
// counts and pointers read right whichever way the conversion goes.
class FieldCodec {
 public:
  virtual ~FieldCodec() = default;
  virtual std::uint16_t u16(std::uint8_t* field) const = 0;
  virtual std::uint32_t u32(std::uint8_t* field) const = 0;
  virtual void f64(std::uint8_t* field) const = 0;
  virtual TypeWord type_word(std::uint8_t* field) const = 0;
  virtual std::uint32_t key_word(std::uint8_t* field) const = 0;
  virtual std::uint32_t operator_word(std::uint8_t* field) const = 0;
  virtual std::uint32_t node_flags(std::uint8_t* field) const = 0;
  // A privilege or flag word: bits 20-31 travel, bits 0-19 do not.
  virtual std::uint32_t flag_bits(std::uint8_t* field) const = 0;
};

// The engine's codec: to the peer's order before a request is sent, or to
// the host's after a message is received.
class PeerOrderCodec final : public FieldCodec {
 public:
  enum class Direction { to_peer, to_host };
  explicit PeerOrderCodec(Direction direction) : to_host_(direction == Direction::to_host) {}
  std::uint16_t u16(std::uint8_t* field) const override;
  std::uint32_t u32(std::uint8_t* field) const override;
  void f64(std::uint8_t* field) const override;
  TypeWord type_word(std::uint8_t* field) const override;
  std::uint32_t key_word(std::uint8_t* field) const override;
  std::uint32_t operator_word(std::uint8_t* field) const override;
  std::uint32_t node_flags(std::uint8_t* field) const override;
  std::uint32_t flag_bits(std::uint8_t* field) const override;

 private:
  std::uint32_t packed(std::uint8_t* field, std::span<const std::uint8_t> widths, std::uint32_t carried) const;
  bool to_host_;
};

// A request (from the start of its transport area) by its kind byte.
bool convert_request(std::span<std::uint8_t> message, const FieldCodec& codec);

// A reply as received (from the start of its transport area), no further
// than its length: the status, the fields of its kind, a row block's
// header and attached description, an open reply's dictionary buffer with
// its object arrays and privilege block. The rows themselves are converted
// by whoever knows their columns (convert_rows).
bool convert_reply(std::span<std::uint8_t> reply, const FieldCodec& codec);

// Every column of count rows of row_length bytes, by its type word.
bool convert_rows(std::span<std::uint8_t> rows, std::size_t row_length, std::span<const ColumnDescriptor> columns,
                  const FieldCodec& codec);

// One value's data by its type word (the data starts at the front).
bool convert_typed_data(std::span<std::uint8_t> data, TypeWord type, const FieldCodec& codec);

// A dictionary buffer (reply of kind 6 that holds one), no further than its
// length: header, records, object arrays and privilege block.
bool convert_dictionary_buffer(std::span<std::uint8_t> reply, const FieldCodec& codec);

}  // namespace brenvox::wire
