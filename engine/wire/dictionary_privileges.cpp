// Grant evaluation over a privilege block.
#include "engine/wire/dictionary_privileges.h"

#include "engine/base/error_codes.h"

namespace brenvox::wire {

namespace {

// Grants are searched for an object's entry, then for a column's, and a refusal becomes an error
// word naming the first missing privilege. The table below pairs each privilege with its code;
// privilege_error_code() scans it in order, and violation() packs the result with the general
// refusal code.
struct BitCode {
  std::uint32_t bit;
  ErrorCode code;
};

// Bit order decides which missing privilege is reported.
constexpr BitCode kPrivilegeCodes[] = {
    {PRIV_SELECT, err::kSelectRequired},       {PRIV_INSERT, err::kInsertRequired},
    {PRIV_UPDATE, err::kUpdateRequired},       {PRIV_DELETE, err::kDeleteRequired},
    {PRIV_REFERENCE, err::kReferenceRequired}, {PRIV_EXECUTE, 0},
    {PRIV_GRANT, err::kGrantRequired},
};

bool has_all(std::uint32_t granted, std::uint32_t required) { return (granted & required) == required; }

ErrorWord violation(ErrorCode general, std::uint32_t required, std::uint32_t granted) {
  return error_word(privilege_error_code(required, granted), general);
}

}  // namespace

int find_grant(const PrivilegeView& grants, ObjectKey object) {
  for (std::size_t i = 0; i < grants.grant_count(); ++i)
    if (grants.grant_object(i) == object) return static_cast<int>(i);
  return -1;
}

ErrorCode privilege_error_code(std::uint32_t required, std::uint32_t granted) {
  const std::uint32_t missing = required & ~granted;
  // One common bit is enough for a match, which matters for PRIV_GRANT and its six bits.
  for (const BitCode& b : kPrivilegeCodes)
    if ((missing & b.bit) != 0) return b.code;
  return 0;
}

ErrorWord object_violation(std::uint32_t required) {
  return violation(err::kObjectPrivilege, required, 0);
}

ErrorWord check_granted(const PrivilegeView& grants, ObjectKey object, std::uint16_t column, std::uint32_t* required) {
  if (grants.empty()) return object_violation(*required);
  const int g = find_grant(grants, object);
  if (g < 0) return *required == 0 ? 0 : object_violation(*required);
  const std::uint32_t object_word = grants.grant_word(g);
  // A required word of 0 passes here, so the column search below runs with a nonzero word.
  if (has_all(object_word, *required)) {
    if (*required == 0) *required = object_word;
    return 0;
  }
  std::uint32_t granted = object_word;
  bool other_column_suffices = false, own_column_seen = false;
  // A column's word must hold all required bits alone; it is not joined with the object's. If
  // SELECT and UPDATE are required, the object grants SELECT and the column UPDATE, the answer is
  // a refusal for SELECT. The search ends early once both the own column and a sufficient other
  // one are known.
  for (std::size_t j = 0; column != 0 && j < grants.column_grant_count(g); ++j) {
    const std::uint32_t word = grants.column_grant_word(g, j);
    if (grants.column_grant_number(g, j) == column) {
      if (has_all(word, *required)) return 0;
      granted = word;
      own_column_seen = true;
      if (other_column_suffices) break;
    } else if (has_all(word, *required)) {
      other_column_suffices = true;
      if (own_column_seen) break;
    }
  }
  // A right held on some other column makes this a column-level refusal.
  return violation(other_column_suffices ? err::kColumnPrivilegeViolation : err::kObjectPrivilege,
                   *required, granted);
}

}  // namespace brenvox::wire
