// Fixed-length row layouts: where each column's data and NULL indicator lie
// in a row buffer. A column descriptor is also the 40-byte entry that a
// dataserver sends per column of a cursor description, so it has an exact
// wire form written and read by the functions below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/names.h"
#include "engine/wire/type_word.h"

namespace brenvox {

struct ColumnDescriptor {
  char name[kNameBuffer] = {};
  TypeWord type = 0;
  std::uint16_t data_offset = 0;
  std::uint16_t null_offset = 0;
};

constexpr std::size_t kColumnDescriptorSize = 40;

enum class ByteOrder { little, big };

// Writes the 40-byte wire form: name (32, zero-terminated), type word,
// data offset, null-indicator offset, in the given byte order.
void column_descriptor_write(const ColumnDescriptor& column, ByteOrder order,
                             std::uint8_t out[kColumnDescriptorSize]);

// Reads a wire entry; false when fewer than 40 bytes are given or the name
// is not terminated within its 32 bytes.
bool column_descriptor_read(const std::uint8_t* in, std::size_t size, ByteOrder order,
                            ColumnDescriptor& column);

// Assigns data and NULL-indicator offsets to count consecutive columns and
// returns the row length in bytes; 0 for no columns, and 0 when an offset
// would not fit in its 16-bit field.
std::uint32_t compute_row_layout(std::uint16_t count, ColumnDescriptor* columns);

}  // namespace brenvox
