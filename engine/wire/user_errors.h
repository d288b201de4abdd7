// Error codes of the user, group and privilege statements, shared by the
// engine's checks and the dataserver's. Texts live in the engine's message
// table.
#pragma once

#include <cstdint>

namespace brenvox::wire::user_code {

using Code = std::int16_t;

constexpr Code kNoDatabaseOpen = -10211;           // "There is no database open"
constexpr Code kCommandPrivilege = -552;           // "Command level privilege violation"
constexpr Code kObjectPrivilege = -551;            // "Object level privilege violation on %s"
constexpr Code kDbaRequired = -12074;              // second code of -552
constexpr Code kSaRequired = -12071;               // second code of -552
constexpr Code kInvalidPrivilege = -12070;         // "Invalid privilege for object %s"
constexpr Code kGrantRequired = -12075;            // "Grant privilege required on %s"
constexpr Code kNoObjectPrivileges = -12296;       // no object privileges on such an object
constexpr Code kNoColumnPrivileges = -12295;       // no column privileges on such an object
constexpr Code kColumnRepeated = -12355;           // a column named twice in the list
constexpr Code kWrongDatabase = -12352;            // "Illegal database '%s', database '%s' required"
constexpr Code kCommandGrantOption = -12369;       // command privileges cannot carry the grant option
constexpr Code kCreatorReserved = -12304;          // "The creator name 'System' is reserved"
constexpr Code kPasswordTooLong = -12305;          // "Password is too long"
constexpr Code kAbortTimeRange = -12303;           // "Abort time not in valid range"
constexpr Code kSystemUserFixed = -12302;          // the system user's details cannot change
constexpr Code kUserParameterExpected = -12361;    // "User related parameter expected"
constexpr Code kUnknownUser = -12032;              // "Unknown user"
constexpr Code kUnknownGroup = -12031;             // "Unknown group"
constexpr Code kUserExists = -12030;               // "A user with this name already exists"
constexpr Code kGroupExists = -12029;              // "A group with this name already exists"
constexpr Code kAlreadyMember = -12028;            // "The user is already a member of this group"
constexpr Code kUserOwnsObjects = -12300;          // the user still owns objects
constexpr Code kRemoveSystemOrSelf = -12299;       // the system user and oneself stay
constexpr Code kDropPublic = -12297;               // "It is not allowed to drop the group 'public'"
constexpr Code kInvalidPassword = -12100;          // "Database access denied, invalid password"
constexpr Code kInsideTransaction = -12316;        // data definition inside a user transaction

}  // namespace brenvox::wire::user_code
