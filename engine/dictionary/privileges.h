// The connecting user's rights on tables, views and their columns, read
// from the privilege block that came with the dictionary. Administrators
// and an object's owner have every right. These checks let a statement
// fail before it is sent; the dataserver checks every request again.
#pragma once

#include <cstdint>

#include "engine/dictionary/database_descriptors.h"

namespace brenvox::dictionary {

// Bits 20-31 of a privilege word; bits 0-19 are carried with the grant.
enum PrivilegeBit : std::uint32_t {
  PRIV_SELECT = 1u << 20,
  PRIV_INSERT = 1u << 21,
  PRIV_UPDATE = 1u << 22,
  PRIV_DELETE = 1u << 23,
  PRIV_REFERENCE = 1u << 24,
  PRIV_EXECUTE = 1u << 25,
  PRIV_GRANT = 0x3Fu << 26,
};

struct ObjectPrivileges {
  bool all_rights = false;
  std::uint32_t word = 0;
};

// What the user may do with an object (nothing for an unknown object).
ObjectPrivileges user_object_privileges(const DatabaseUserEntry& user, ObjectKey object);

// 0 when the user holds every bit of *required on the object, or on the
// column when column is not 0; otherwise the violation word: the missing
// privilege's code in the high half, kObjectPrivilegeViolation or
// kColumnPrivilegeViolation in the low. A required word of 0 asks what is
// granted: it is replaced by the granted word where the user passes.
code::ErrorWord check_column_privileges(const DatabaseUserEntry& user, ObjectKey object, std::uint16_t column,
                                        std::uint32_t* required);

// The code of the first privilege in required that granted lacks, in bit
// order; 0 when none is missing or the first is EXECUTE.
code::Code privilege_error_code(std::uint32_t required, std::uint32_t granted);

}  // namespace brenvox::dictionary
