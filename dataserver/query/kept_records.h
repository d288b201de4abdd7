// Where a kept query's literals lie in the request record it came in, so
// that a later request of the same bytes but for those values finds its
// translation without being read into a tree.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/wire/byte_fields.h"
#include "engine/wire/type_word.h"

namespace dataserver::query {

// A literal of a kept query's record: where its value lies, its type and
// whether it is NULL (which the record says outside the value).
struct KeptLiteral {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  brenvox::TypeWord type = 0;
  bool is_null = false;
};

// A SELECT request's record whose query's translation is kept: a later
// record of the same size, base and byte order is looked up by its bytes
// with these literals, and then reads as the same statement.
struct KeptRecord {
  std::uint32_t size = 0;  // from the record's first byte
  std::uint32_t base = 0;
  brenvox::wire::ByteOrder order = brenvox::wire::ByteOrder::little;
  std::uint32_t database = 0;
  std::uint32_t row_limit = 0;
  std::vector<KeptLiteral> literals;
};

}  // namespace dataserver::query
