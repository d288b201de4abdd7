// Where the literals' values lie in a packed statement's bytes, for a
// reader that keys what it made of a statement by the bytes it came in.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/statement_records.h"

namespace brenvox::wire {

struct LiteralPlace {
  const OptimizerNode* node = nullptr;  // the literal read there
  std::uint32_t offset = 0;             // of its value, from the buffer's start
  std::uint32_t length = 0;
};

// read_packed_statement, telling where each literal node's value lay.
std::int16_t read_packed_statement(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                   ByteOrder order, StatementRecord& statement, std::vector<LiteralPlace>& literals);

}  // namespace brenvox::wire
