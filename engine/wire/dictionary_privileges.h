// Privilege words and the rule that decides, from a user's grants, whether
// a right on an object or one of its columns is held. The client checks it
// before it sends a statement; the dataserver checks every request with the
// same rule, so both refuse with the same error word.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_views.h"

namespace brenvox::wire {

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

constexpr std::uint32_t kAllRights = 0xFFFFFFFFu;

// A code in the low half and a context or second code in the high half.
using ErrorWord = std::uint32_t;
constexpr ErrorWord error_word(ErrorCode high, ErrorCode low) {
  return static_cast<ErrorWord>(static_cast<std::uint16_t>(high)) << 16 | static_cast<std::uint16_t>(low);
}

// The code of the first privilege in required that granted lacks, in bit
// order; 0 when none is missing or the first is EXECUTE.
ErrorCode privilege_error_code(std::uint32_t required, std::uint32_t granted);

// The check for a user who is neither an administrator nor the object's
// owner: 0 when the grants hold every bit of *required on the object, or
// on the column when column is not 0; otherwise the violation word (the
// missing privilege's code in the high half, err::kObjectPrivilege or
// kColumnPrivilegeViolation in the low). A required word of 0 asks what is
// granted: it is replaced by the object's grant word where one exists.
ErrorWord check_granted(const PrivilegeView& grants, ObjectKey object, std::uint16_t column, std::uint32_t* required);

// The index of the object's grant entry, or -1.
int find_grant(const PrivilegeView& grants, ObjectKey object);

// The violation word when the object itself is not found.
ErrorWord object_violation(std::uint32_t required);

}  // namespace brenvox::wire
