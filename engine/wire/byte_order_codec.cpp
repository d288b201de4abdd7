// The engine's field conversions for a peer of the other byte order: bytes
// reversed, and the bit-fields of packed words moved so that a field of
// width w at host bits a..a+w-1 sits at peer bits 32-a-w..31-a.
#include "engine/wire/byte_order_conversion.h"

#include <algorithm>
#include <array>

#include "engine/wire/byte_fields.h"

namespace brenvox::wire {
namespace {

// Field widths from host bit 0 upwards.
constexpr std::array<std::uint8_t, 3> kTypeWordFields = {5, 7, 20};
constexpr std::array<std::uint8_t, 2> kKeyWordFields = {12, 20};
constexpr std::array<std::uint8_t, 8> kOperatorFields = {16, 3, 4, 1, 1, 1, 1, 5};
constexpr std::array<std::uint8_t, 18> kNodeFlagFields = {8, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<std::uint8_t, 13> kFlagBitFields = {20, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;

ByteOrder other_order() { return host_order() == ByteOrder::big ? ByteOrder::little : ByteOrder::big; }

// Host fields to the peer's places; widths run from host bit 0 upwards.
std::uint32_t mirror_to_peer(std::uint32_t host, std::span<const std::uint8_t> widths) {
  std::uint32_t out = 0;
  unsigned at = 0;
  for (std::uint8_t w : widths) {
    const std::uint32_t mask = w == 32 ? kAllBits : (1u << w) - 1;
    out |= ((host >> at) & mask) << (32 - at - w);
    at += w;
  }
  return out;
}

// The peer's places back to the host's fields.
std::uint32_t mirror_to_host(std::uint32_t peer, std::span<const std::uint8_t> widths) {
  std::uint32_t out = 0;
  unsigned at = 0;
  for (std::uint8_t w : widths) {
    const std::uint32_t mask = w == 32 ? kAllBits : (1u << w) - 1;
    out |= ((peer >> (32 - at - w)) & mask) << at;
    at += w;
  }
  return out;
}

}  // namespace

std::uint16_t PeerOrderCodec::u16(std::uint8_t* field) const {
  const ByteOrder from = to_host_ ? other_order() : host_order();
  const std::uint16_t v = load_u16(field, from);
  store_u16(field, v, to_host_ ? host_order() : other_order());
  return v;
}

std::uint32_t PeerOrderCodec::u32(std::uint8_t* field) const {
  const ByteOrder from = to_host_ ? other_order() : host_order();
  const std::uint32_t v = load_u32(field, from);
  store_u32(field, v, to_host_ ? host_order() : other_order());
  return v;
}

void PeerOrderCodec::f64(std::uint8_t* field) const { std::reverse(field, field + 8); }

std::uint32_t PeerOrderCodec::packed(std::uint8_t* field, std::span<const std::uint8_t> widths,
                                     std::uint32_t carried) const {
  if (to_host_) {
    const std::uint32_t host = mirror_to_host(load_u32(field, other_order()), widths) & carried;
    store_u32(field, host, host_order());
    return host;
  }
  const std::uint32_t host = load_u32(field, host_order());
  store_u32(field, mirror_to_peer(host & carried, widths), other_order());
  return host;
}

TypeWord PeerOrderCodec::type_word(std::uint8_t* field) const { return packed(field, kTypeWordFields, kAllBits); }
std::uint32_t PeerOrderCodec::key_word(std::uint8_t* field) const { return packed(field, kKeyWordFields, kAllBits); }
std::uint32_t PeerOrderCodec::operator_word(std::uint8_t* field) const {
  return packed(field, kOperatorFields, kOperatorBitsCarried);
}
std::uint32_t PeerOrderCodec::node_flags(std::uint8_t* field) const {
  return packed(field, kNodeFlagFields, kAllBits);
}
std::uint32_t PeerOrderCodec::flag_bits(std::uint8_t* field) const {
  return packed(field, kFlagBitFields, kFlagBitsCarried);
}

}  // namespace brenvox::wire
