// Byte form of result descriptions. Every column read back is checked
// against the row size, because the cursor later reads rows by these
// offsets.
#include "engine/wire/result_description.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/wire/wire_layout.h"

namespace brenvox::wire {
namespace {

constexpr std::size_t kDomainAt = 0, kSlotsAt = 4, kCountAt = 6, kHiddenAt = 8, kRowSizeAt = 12,
                      kColumnsAt = 16;

// The record and its sources take 20 + 8 * count bytes, which is never a multiple of 8, so four
// unused bytes always lie before the columns: one column gives 28, rounded to 32, and three give
// 44, rounded to 48.
std::size_t columns_offset(std::size_t count) {
  return align8(kResultDescriptionFixedBytes + kColumnSourceBytes * count);
}

// The wire namespace has a byte order type of its own, while the column descriptor functions take
// the outer one; anything but big becomes little.
brenvox::ByteOrder descriptor_order(ByteOrder order) {
  return order == ByteOrder::big ? brenvox::ByteOrder::big : brenvox::ByteOrder::little;
}

// The sum is made in 64 bits so that a long type cannot wrap it back into range. Data may end
// exactly at the row's end, but the NULL indicator is a byte itself and must lie before it: in a
// row of 8, data at 4 of length 4 fits, and a null offset of 8 does not.
bool column_fits_row(const ColumnDescriptor& column, std::uint32_t row_size) {
  return std::uint64_t{column.data_offset} + type_length(column.type) <= row_size &&
         column.null_offset < row_size;
}

}  // namespace

std::size_t result_description_size(std::size_t count) {
  return columns_offset(count) + kColumnDescriptorSize * count;
}

bool result_description_write(const ResultDescription& description, std::uint32_t base,
                              ByteOrder order, std::uint8_t* out, std::size_t size) {
  const std::size_t count = description.columns.size();
  // All refusals come before the first store, so a false return leaves out as it was. The later
  // loop indexes both vectors with one count and relies on their equal sizes.
  if (description.sources.size() != count || count > 0xFFFF) return false;
  if (size < result_description_size(count)) return false;
  store_u32(out + kDomainAt, description.domain, order);
  store_u16(out + kSlotsAt, description.slots, order);
  store_u16(out + kCountAt, static_cast<std::uint16_t>(count), order);
  store_u16(out + kHiddenAt, description.hidden, order);
  store_u32(out + kRowSizeAt, description.row_size, order);
  // With base 1000 and two columns the array lies at 40 and the pointer holds 1040. The sum is
  // 32-bit, and the reader repeats the same arithmetic, so both sides agree even if it wraps.
  store_u32(out + kColumnsAt, base + static_cast<std::uint32_t>(columns_offset(count)), order);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* source = out + kResultDescriptionFixedBytes + kColumnSourceBytes * i;
    store_u16(source, description.sources[i].table, order);
    store_u16(source + 2, description.sources[i].column, order);
    store_u32(source + 4, description.sources[i].domain, order);
    column_descriptor_write(description.columns[i], descriptor_order(order),
                            out + columns_offset(count) + kColumnDescriptorSize * i);
  }
  return true;
}

std::int16_t result_description_read(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                     ByteOrder order, ResultDescription& description) {
  if (size < kResultDescriptionFixedBytes) return err::kRecordInconsistent;
  const std::size_t count = load_u16(in + kCountAt, order);
  // The first check makes the count readable, and this one covers every source and column that the
  // count promises, so the loads below stay within size. Surplus bytes behind the columns are
  // accepted.
  if (size < result_description_size(count)) return err::kRecordInconsistent;
  if (load_u32(in + kColumnsAt, order) != base + static_cast<std::uint32_t>(columns_offset(count))) {
    return err::kRecordInconsistent;
  }
  // Filled aside and moved out at the end, so a refusal leaves the caller's description unchanged.
  // Success replaces all of it, and name_hashes becomes null.
  ResultDescription read;
  read.domain = load_u32(in + kDomainAt, order);
  read.slots = load_u16(in + kSlotsAt, order);
  read.hidden = load_u16(in + kHiddenAt, order);
  read.row_size = load_u32(in + kRowSizeAt, order);
  if (read.hidden > count) return err::kRecordInconsistent;
  read.columns.resize(count);
  read.sources.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* source = in + kResultDescriptionFixedBytes + kColumnSourceBytes * i;
    read.sources[i] = {load_u16(source, order), load_u16(source + 2, order), load_u32(source + 4, order)};
    const std::size_t at = columns_offset(count) + kColumnDescriptorSize * i;
    if (!column_descriptor_read(in + at, size - at, descriptor_order(order), read.columns[i]) ||
        !column_fits_row(read.columns[i], read.row_size)) {
      return err::kRecordInconsistent;
    }
  }
  description = std::move(read);
  return 0;
}

}  // namespace brenvox::wire
