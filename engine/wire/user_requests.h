// The requests that maintain a database's users, groups and grants: their
// body layouts (offsets in the request record, whose first 48 bytes are
// the request header), the privilege bits a grant names and the names the
// system keeps for itself. The engine builds these requests and the
// dataserver reads them, both from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/wire/dictionary_privileges.h"

namespace brenvox::wire::user_request {

// Every user and group name travels in a 32-byte zero-terminated field.
constexpr std::size_t kNameBytes = 32;

// ADD USER and ALTER USER: database, the session user's number (0 for
// ALTER USER), the entry count and one UserEntry per user.
constexpr std::size_t kDatabaseAt = 48, kSessionUserAt = 52, kCountAt = 56, kEntriesAt = 60;
constexpr std::size_t kUserEntryBytes = 84;
// UserEntry fields, from the entry's start; the password is at most 8
// characters and zero-terminated.
constexpr std::size_t kEntryName = 0, kEntryCreatorGiven = 32, kEntryPasswordGiven = 33, kEntryAbortGiven = 34,
                      kEntryCreator = 36, kEntryAbortTime = 68, kEntryPassword = 72;
constexpr std::size_t kPasswordMax = 8;

// REMOVE USER, CREATE GROUP, DROP GROUP: database, session user, count,
// then the names from kEntriesAt.
// ADD ... TO and REMOVE ... FROM a group:
constexpr std::size_t kGroupAt = 52, kMemberCountAt = 84, kMembersAt = 88;

// GRANT and REVOKE (always packed: the column list is a separate part).
constexpr std::size_t kGrantOptionAt = 56, kObjectFormAt = 58, kPrivilegesAt = 60, kObjectAt = 64;
// What the form at kObjectFormAt grants: command privileges, or privileges
// on the object at kObjectAt (with a column list).
constexpr std::uint16_t kCommandForm = 0, kObjectForm = 1;
constexpr std::size_t kGranteeCountAt = 76, kGranteesAt = 80;
// Command privileges: one byte each at kPrivilegesAt + offset.
constexpr std::size_t kCommandSa = 1, kCommandDba = 2, kCommandResource = 3;

constexpr std::size_t fixed_bytes(std::size_t first, std::size_t count, std::size_t each) {
  return first + count * each;
}

// A grant-option bit is its privilege's bit six places up.
constexpr unsigned kGrantOptionShift = 6;
constexpr std::uint32_t kObjectPrivileges =
    PRIV_SELECT | PRIV_INSERT | PRIV_UPDATE | PRIV_DELETE | PRIV_REFERENCE | PRIV_EXECUTE;
constexpr std::uint32_t grant_options_of(std::uint32_t privileges) {
  return (privileges & kObjectPrivileges) << kGrantOptionShift;
}

// The implicit group every user belongs to, and the system's own user.
constexpr const char* kPublicName = "Public";
constexpr const char* kSystemName = "System";
constexpr std::uint32_t kSystemUserNumber = 1;

// Defaults of ADD USER.
constexpr const char* kDefaultCreator = "Common";
constexpr std::uint32_t kDefaultAbortTime = 1800;
constexpr std::uint32_t kMinAbortTime = 2;

}  // namespace brenvox::wire::user_request
