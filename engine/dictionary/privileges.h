// The connecting user's rights on tables, views and their columns, read
// from the privilege block that came with the dictionary. Administrators
// and an object's owner have every right. These checks let a statement
// fail before it is sent; the dataserver checks every request again.
#pragma once

#include <cstdint>

#include "engine/dictionary/database_descriptors.h"

namespace brenvox::dictionary {

using wire::PrivilegeBit;
using wire::PRIV_DELETE;
using wire::PRIV_EXECUTE;
using wire::PRIV_GRANT;
using wire::PRIV_INSERT;
using wire::PRIV_REFERENCE;
using wire::PRIV_SELECT;
using wire::PRIV_UPDATE;
using wire::privilege_error_code;

struct ObjectPrivileges {
  bool all_rights = false;
  std::uint32_t word = 0;
};

// What the user may do with an object (nothing for an unknown object).
ObjectPrivileges user_object_privileges(const DatabaseUserEntry& user, ObjectKey object);

// 0 when the user holds every bit of *required on the object, or on the
// column when column is not 0; otherwise the violation word: the missing
// privilege's code in the high half, err::kObjectPrivilege or
// kColumnPrivilegeViolation in the low. A required word of 0 asks what is
// granted: it is replaced by the granted word where the user passes.
code::ErrorWord check_column_privileges(const DatabaseUserEntry& user, ObjectKey object, std::uint16_t column,
                                        std::uint32_t* required);

}  // namespace brenvox::dictionary
