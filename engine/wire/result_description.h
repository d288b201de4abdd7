// The result description of a compiled query block: its result columns
// (name, type, place in the row) and where each one comes from. Its byte
// form is written and read here: the record at offset 0, then the column
// array at the next multiple of 8, whose 32-bit pointer holds a base
// address plus that offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/row_layout.h"

namespace brenvox {

// Where a result column comes from: a base table's column, or a slot of the
// block (table kComputedTable).
struct ColumnSource {
  std::uint16_t table = 0;
  std::uint16_t column = 0;
  std::uint32_t domain = 0;
};

struct ResultDescription {
  std::uint32_t domain = 0;  // the composite column's domain when it is the whole select list
  std::uint16_t slots = 0;   // the block's next free slot number
  std::uint16_t hidden = 0;  // hidden columns at the end, for ORDER BY or FOR UPDATE
  std::uint32_t row_size = 0;
  std::vector<ColumnDescriptor> columns;  // hidden ones included
  std::vector<ColumnSource> sources;      // one per column
  // The visible columns' case-free name hashes, made once for a kept
  // compile and shared by every copy of it; null when not made.
  std::shared_ptr<const std::vector<std::uint32_t>> name_hashes;
};

namespace wire {

constexpr std::size_t kResultDescriptionFixedBytes = 20;
constexpr std::size_t kColumnSourceBytes = 8;

// Bytes that the byte form of a description with count columns takes.
std::size_t result_description_size(std::size_t count);

// Writes the byte form into out (result_description_size bytes, zeroed by
// the caller). False when columns and sources differ in number or there are
// more than 65,535 columns.
bool result_description_write(const ResultDescription& description, std::uint32_t base,
                              ByteOrder order, std::uint8_t* out, std::size_t size);

// Reads a byte form of size bytes that was written at base. Refuses with
// -11005 "Record is inconsistent" a description that does not fit its bytes,
// whose column pointer is not where the columns lie, whose names are not
// terminated, whose hidden count exceeds its columns or whose columns lie
// outside the row size; 0 on success.
std::int16_t result_description_read(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                     ByteOrder order, ResultDescription& description);

}  // namespace wire
}  // namespace brenvox
