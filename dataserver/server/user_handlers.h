// The requests that maintain a database's users, groups and grants: ADD,
// ALTER and REMOVE USER, group membership, CREATE and DROP GROUP, GRANT
// and REVOKE. Each checks the connection user's standing in the database
// itself and makes its change in one transaction of the database file;
// logins and passwords (salted hashes only) change in the server catalog.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dataserver {

class ServerConnection;

std::vector<std::uint8_t> handle_add_user(ServerConnection& c, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_alter_user(ServerConnection& c, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_remove_user(ServerConnection& c, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_group_membership(ServerConnection& c, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_create_group(ServerConnection& c, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_drop_group(ServerConnection& c, std::span<const std::uint8_t> message);
std::vector<std::uint8_t> handle_grant(ServerConnection& c, std::span<const std::uint8_t> message);

}  // namespace dataserver
