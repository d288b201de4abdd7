// The request that asks a dataserver for the DAL databases its user may
// see: the reply size, the row length the client laid out, and where each
// of the id, name and access columns sits in that row. The server reads it
// here, each column's place checked against the row before it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/wire/byte_fields.h"

namespace brenvox::wire {

constexpr std::size_t kDatabaseListRequestBytes = 76;
constexpr std::uint32_t kDatabaseListReplySize = 4136;

// The columns of the list, in the order of their position words.
enum DatabaseListColumn { kListId, kListName, kListAccess, kListColumnCount };
// Bytes of each column's field: INTEGER, VARCHAR(31), CHAR(3).
constexpr std::uint32_t kListFieldBytes[kListColumnCount] = {4, 2 + 31, 3};
constexpr std::size_t kListNameMax = 31;
constexpr std::size_t kListAccessBytes = 3;

// Request fields: the reply size, the row length, one signed 16-bit
// position per column (-1 when absent), then per column in row order its
// data and null-indicator offsets (16 bits each).
constexpr std::size_t kListReplySizeAt = 48, kListRowLengthAt = 52;
constexpr std::size_t kListPositionsAt = 56;
constexpr std::size_t kListOffsetPairsAt = 62;
constexpr std::size_t kListPairBytes = 4;

struct DatabaseListField {
  bool present = false;
  std::uint16_t data_offset = 0;
  std::uint16_t null_offset = 0;
};

struct DatabaseListRequest {
  std::uint32_t reply_size = kDatabaseListReplySize;
  std::uint32_t row_length = 0;
  DatabaseListField fields[kListColumnCount];
};

// Writes the whole request (transport area included) into out, which
// holds kDatabaseListRequestBytes; absent fields get position -1.
void write_database_list_request(const DatabaseListRequest& request, ByteOrder order, std::uint8_t* out);

enum class DatabaseListRefusal { none, short_message, bad_row_length, bad_position, field_outside_row };

// Reads the request as the server receives it (without the transport
// area); every present field must lie inside the row.
DatabaseListRefusal read_database_list_request(std::span<const std::uint8_t> sent, ByteOrder order,
                                               DatabaseListRequest* out);

}  // namespace brenvox::wire
