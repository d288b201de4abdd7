// Fuzz target: the first byte picks a reader of bytes that come from another
// process, the rest is its input. Each reader must refuse bad input with a
// code and never read or write outside its buffers; what it accepts must
// survive being written again. Token-text requests also cross between the
// engine's conversion to a big-endian peer and that server's reader of it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dataserver/server/big_endian_codec.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/message_header.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/record_codec.h"
#include "engine/wire/result_description.h"
#include "engine/wire/row_block.h"
#include "engine/wire/token_text.h"

namespace {

using namespace brenvox::wire;

void fuzz_record_decode(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::uint16_t capacity = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(size - 2, 65535));
  std::vector<std::uint8_t> record(capacity);
  std::uint16_t produced = capacity;
  if (record_decode(data + 2, length, record.data(), &produced) != brenvox::err::kOk) return;
  if (produced > capacity) __builtin_trap();
  // A decoded record encodes and decodes back to itself.
  std::vector<std::uint8_t> encoded(record_encode_bound(produced));
  std::uint16_t encoded_length = static_cast<std::uint16_t>(std::min<std::size_t>(encoded.size(), 65535));
  if (record_encode(record.data(), produced, encoded.data(), &encoded_length) != brenvox::err::kOk) return;
  std::vector<std::uint8_t> again(produced);
  std::uint16_t again_length = produced;
  if (record_decode(encoded.data(), encoded_length, again.data(), &again_length) != brenvox::err::kOk ||
      again_length != produced || !std::equal(again.begin(), again.end(), record.begin())) {
    __builtin_trap();
  }
}

constexpr std::uint32_t kBase = 0x10000000;

std::vector<std::uint8_t> pack(const brenvox::StatementRecord& statement, ByteOrder order) {
  std::vector<std::uint8_t> out(pack_statement(statement, kBase, order, nullptr, 0));
  pack_statement(statement, kBase, order, out.data(), static_cast<std::uint32_t>(out.size()));
  return out;
}

// An accepted statement packs again into bytes that read back to the same
// packing (fields the reader ignores go out as zeros).
void fuzz_packed_statement(const std::uint8_t* data, std::size_t size, ByteOrder order) {
  brenvox::StatementRecord statement;
  if (read_packed_statement(data, size, kBase, order, statement) != brenvox::err::kOk) return;
  const std::vector<std::uint8_t> packed = pack(statement, order);
  if (packed.size() < size) __builtin_trap();
  brenvox::StatementRecord again;
  if (read_packed_statement(packed.data(), packed.size(), kBase, order, again) != brenvox::err::kOk ||
      pack(again, order) != packed) {
    __builtin_trap();
  }
}

void fuzz_result_description(const std::uint8_t* data, std::size_t size) {
  brenvox::ResultDescription description;
  result_description_read(data, size, kBase, ByteOrder::little, description);
}

// Every row of an accepted block lies inside the block; compressed rows
// either decode to the row length or are refused.
void fuzz_row_block(const std::uint8_t* data, std::size_t size) {
  RowBlockView view;
  const std::span<const std::uint8_t> block(data, size);
  if (row_block_read(block, ByteOrder::little, view) != brenvox::err::kOk) return;
  std::vector<std::uint8_t> row;
  for (std::size_t i = 0; i < view.rows.size(); ++i) {
    const auto r = view.rows[i];
    if (r.data() < data || r.data() + r.size() > data + size) __builtin_trap();
    if (view.header.compressed && row_block_decode_row(view, i, row) == brenvox::err::kOk &&
        row.size() != view.header.row_length) {
      __builtin_trap();
    }
  }
}

constexpr std::size_t kRequestBodyOffset = 48;
constexpr std::uint8_t kTextRequestKind = 0;

// A statement request whose body is the given token text.
std::vector<std::uint8_t> token_text_request(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> m(kRequestBodyOffset, 0);
  m[kRequestKindOffset] = kTextRequestKind;
  m[kRequestFormOffset] = kTokenTextForm;
  m.insert(m.end(), data, data + size);
  return m;
}

const PeerOrderCodec kEngineToPeer(PeerOrderCodec::Direction::to_peer);
const dataserver::BigEndianCodec kServerDecode(dataserver::BigEndianCodec::Mode::decode);

// What the engine converts for a big-endian peer, that server reads back
// to the very bytes the engine had; what the server accepts from such a
// peer, the engine would have sent as those bytes. Either side may refuse.
void fuzz_token_text_across_orders(const std::uint8_t* data, std::size_t size, bool from_engine) {
  const std::vector<std::uint8_t> sent = token_text_request(data, size);
  std::vector<std::uint8_t> m = sent;
  const FieldCodec& first = from_engine ? static_cast<const FieldCodec&>(kEngineToPeer) : kServerDecode;
  const FieldCodec& back = from_engine ? static_cast<const FieldCodec&>(kServerDecode) : kEngineToPeer;
  if (!convert_request(m, first)) return;
  if (!convert_request(m, back) || m != sent) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 7) {
    case 0: fuzz_record_decode(data + 1, size - 1); break;
    case 1: fuzz_packed_statement(data + 1, size - 1, ByteOrder::little); break;
    case 2: fuzz_packed_statement(data + 1, size - 1, ByteOrder::big); break;
    case 3: fuzz_result_description(data + 1, size - 1); break;
    case 4: fuzz_row_block(data + 1, size - 1); break;
    case 5: fuzz_token_text_across_orders(data + 1, size - 1, true); break;
    case 6: fuzz_token_text_across_orders(data + 1, size - 1, false); break;
  }
  return 0;
}
