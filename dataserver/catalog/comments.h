// Remarks that COMMENT stores on a catalog object or one of its columns,
// and that DESCRIBE shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

constexpr std::size_t kCommentMax = 120;  // characters

// Stores or replaces the remark of an object (column 0) or a column of it.
// False with a message for an unknown object or column or a remark longer
// than kCommentMax.
bool set_comment(store::Connection* db, std::uint32_t kind, std::uint32_t id, std::uint16_t column,
                 const std::string& remark, std::string* error);

std::optional<std::string> comment_of(store::Connection* db, std::uint32_t kind, std::uint32_t id,
                                      std::uint16_t column);

}  // namespace dataserver::catalog
