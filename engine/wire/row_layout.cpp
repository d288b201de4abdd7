/*
 * Converts column descriptors to and from their 40-byte wire entries and assigns columns their
 * places in a fixed-length row. The layout function fills in the offsets that the writer then
 * sends and the reader gets back, so a descriptor needs its type set before layout and its offsets
 * set before writing. The integer helpers work byte by byte, which makes the result independent of
 * the host's byte order and of the buffer's alignment.
 */
#include "engine/wire/row_layout.h"

#include <cstring>

namespace brenvox {

namespace {

void put16(std::uint8_t* p, std::uint16_t v, ByteOrder order) {
  if (order == ByteOrder::big) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
}

// The order decides both which half comes first and the bytes within each half: 0x01020304 becomes
// 01 02 03 04 in big order and 04 03 02 01 in little.
void put32(std::uint8_t* p, std::uint32_t v, ByteOrder order) {
  if (order == ByteOrder::big) {
    put16(p, static_cast<std::uint16_t>(v >> 16), order);
    put16(p + 2, static_cast<std::uint16_t>(v), order);
  } else {
    put16(p, static_cast<std::uint16_t>(v), order);
    put16(p + 2, static_cast<std::uint16_t>(v >> 16), order);
  }
}

std::uint16_t get16(const std::uint8_t* p, ByteOrder order) {
  return order == ByteOrder::big ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                                 : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t get32(const std::uint8_t* p, ByteOrder order) {
  return order == ByteOrder::big
             ? static_cast<std::uint32_t>(get16(p, order)) << 16 | get16(p + 2, order)
             : static_cast<std::uint32_t>(get16(p + 2, order)) << 16 | get16(p, order);
}

// Alignment of a column's data: 4- and 8-byte integers and floats on their
// width, long-value descriptors on 4, everything else on 2.
std::uint32_t column_alignment(TypeWord type) {
  const unsigned code = type_storage(type);
  const std::uint32_t length = type_length(type);
  // The width test matters because the same storage codes occur with other lengths; a 2-byte
  // integer falls through to an alignment of 2.
  if ((length == 4 || length == 8) &&
      (code == SC_UNSIGNED || code == SC_SIGNED || code == SC_FLOAT))
    return length;
  if (code == SC_LONGBIN || code == SC_LONGCHAR) return 4;
  return 2;
}

}  // namespace

void column_descriptor_write(const ColumnDescriptor& column, ByteOrder order,
                             std::uint8_t out[kColumnDescriptorSize]) {
  // Clearing the entry first leaves zeros behind the name, so no stale bytes from the caller's
  // buffer are sent.
  std::memset(out, 0, kColumnDescriptorSize);
  const std::size_t n = str_length_bounded(column.name, kNameMax);
  std::memcpy(out, column.name, n);
  put32(out + 32, column.type, order);
  put16(out + 36, column.data_offset, order);
  put16(out + 38, column.null_offset, order);
}

bool column_descriptor_read(const std::uint8_t* in, std::size_t size, ByteOrder order,
                            ColumnDescriptor& column) {
  if (in == nullptr || size < kColumnDescriptorSize) return false;
  // The terminator is looked for before anything is copied, so a refused entry leaves column
  // unchanged and an accepted name can be used as a C string.
  const void* end = std::memchr(in, 0, kNameBuffer);
  if (end == nullptr) return false;
  std::memcpy(column.name, in, kNameBuffer);
  column.type = get32(in + 32, order);
  column.data_offset = get16(in + 36, order);
  column.null_offset = get16(in + 38, order);
  return true;
}

std::uint32_t compute_row_layout(std::uint16_t count, ColumnDescriptor* columns) {
  if (count == 0) return 0;
  std::uint32_t offset = 0;
  std::uint32_t row_alignment = 2;
  for (std::uint16_t i = 0; i < count; ++i) {
    ColumnDescriptor& column = columns[i];
    const std::uint32_t length = type_length(column.type);
    const std::uint32_t align = column_alignment(column.type);
    if (align > row_alignment) row_alignment = align;
    std::uint32_t data, null;
    // The NULL indicator follows the data when the offset is already aligned; otherwise it uses
    // the last byte of the alignment gap, which has at least one. For integers of 4, 2 and 4
    // bytes, data lies at 0, 6 and 8 and the indicators at 4, 5 and 12, ending at 13.
    if (offset % align == 0) {
      data = offset;
      null = data + length;
      offset = data + length + 1;
    } else {
      data = (offset / align + 1) * align;
      null = data - 1;
      offset = data + length;
    }
    // Offsets are 16-bit on the wire; a layout that cannot be described is refused.
    if (data > 0xFFFF || null > 0xFFFF) return 0;
    column.data_offset = static_cast<std::uint16_t>(data);
    column.null_offset = static_cast<std::uint16_t>(null);
  }
  // Rounds the length up to the strictest alignment met, so that rows laid end to end stay
  // aligned: 13 with an alignment of 4 gives 16.
  return (offset + row_alignment - 1) / row_alignment * row_alignment;
}

}  // namespace brenvox
