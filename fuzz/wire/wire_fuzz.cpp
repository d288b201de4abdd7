// Fuzz target: the first byte picks a reader of bytes that come from another
// process, the rest is its input. Each reader must refuse bad input with a
// code and never read or write outside its buffers; what it accepts must
// survive being written again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/wire/packed_statement.h"
#include "engine/wire/record_codec.h"
#include "engine/wire/result_description.h"
#include "engine/wire/row_block.h"

namespace {

using namespace brenvox::wire;

void fuzz_record_decode(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::uint16_t capacity = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(size - 2, 65535));
  std::vector<std::uint8_t> record(capacity);
  std::uint16_t produced = capacity;
  if (record_decode(data + 2, length, record.data(), &produced) != format_code::kOk) return;
  if (produced > capacity) __builtin_trap();
  // A decoded record encodes and decodes back to itself.
  std::vector<std::uint8_t> encoded(record_encode_bound(produced));
  std::uint16_t encoded_length = static_cast<std::uint16_t>(std::min<std::size_t>(encoded.size(), 65535));
  if (record_encode(record.data(), produced, encoded.data(), &encoded_length) != format_code::kOk) return;
  std::vector<std::uint8_t> again(produced);
  std::uint16_t again_length = produced;
  if (record_decode(encoded.data(), encoded_length, again.data(), &again_length) != format_code::kOk ||
      again_length != produced || std::memcmp(again.data(), record.data(), produced) != 0) {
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
  if (read_packed_statement(data, size, kBase, order, statement) != format_code::kOk) return;
  const std::vector<std::uint8_t> packed = pack(statement, order);
  if (packed.size() < size) __builtin_trap();
  brenvox::StatementRecord again;
  if (read_packed_statement(packed.data(), packed.size(), kBase, order, again) != format_code::kOk ||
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
  if (row_block_read(block, ByteOrder::little, view) != format_code::kOk) return;
  std::vector<std::uint8_t> row;
  for (std::size_t i = 0; i < view.rows.size(); ++i) {
    const auto r = view.rows[i];
    if (r.data() < data || r.data() + r.size() > data + size) __builtin_trap();
    if (view.header.compressed && row_block_decode_row(view, i, row) == format_code::kOk &&
        row.size() != view.header.row_length) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 5) {
    case 0: fuzz_record_decode(data + 1, size - 1); break;
    case 1: fuzz_packed_statement(data + 1, size - 1, ByteOrder::little); break;
    case 2: fuzz_packed_statement(data + 1, size - 1, ByteOrder::big); break;
    case 3: fuzz_result_description(data + 1, size - 1); break;
    case 4: fuzz_row_block(data + 1, size - 1); break;
  }
  return 0;
}
