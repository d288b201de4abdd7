// COMMENT: stores the remark of a catalog object or one of its columns for
// the object's owner or an administrator of the database.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

// Request body: database number, object key, text length (32-bit each),
// column number (16-bit, 0 for the object), the text.
constexpr std::size_t kCommentDatabaseAt = 0, kCommentKeyAt = 4, kCommentLengthAt = 8;
constexpr std::size_t kCommentColumnAt = 12, kCommentTextAt = 14;

std::vector<std::uint8_t> handle_comment(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
