// Grant evaluation over a privilege block.
#include "engine/wire/dictionary_privileges.h"

namespace brenvox::wire {

namespace {

struct BitCode {
  std::uint32_t bit;
  dict_code::Code code;
};

// Bit order decides which missing privilege is reported.
constexpr BitCode kPrivilegeCodes[] = {
    {PRIV_SELECT, dict_code::kSelectRequired},       {PRIV_INSERT, dict_code::kInsertRequired},
    {PRIV_UPDATE, dict_code::kUpdateRequired},       {PRIV_DELETE, dict_code::kDeleteRequired},
    {PRIV_REFERENCE, dict_code::kReferenceRequired}, {PRIV_EXECUTE, 0},
    {PRIV_GRANT, dict_code::kGrantRequired},
};

bool has_all(std::uint32_t granted, std::uint32_t required) { return (granted & required) == required; }

ErrorWord violation(dict_code::Code general, std::uint32_t required, std::uint32_t granted) {
  return error_word(privilege_error_code(required, granted), general);
}

}  // namespace

int find_grant(const PrivilegeView& grants, ObjectKey object) {
  for (std::size_t i = 0; i < grants.grant_count(); ++i)
    if (grants.grant_object(i) == object) return static_cast<int>(i);
  return -1;
}

dict_code::Code privilege_error_code(std::uint32_t required, std::uint32_t granted) {
  const std::uint32_t missing = required & ~granted;
  for (const BitCode& b : kPrivilegeCodes)
    if ((missing & b.bit) != 0) return b.code;
  return 0;
}

ErrorWord object_violation(std::uint32_t required) {
  return violation(dict_code::kObjectPrivilegeViolation, required, 0);
}

ErrorWord check_granted(const PrivilegeView& grants, ObjectKey object, std::uint16_t column, std::uint32_t* required) {
  if (grants.empty()) return object_violation(*required);
  const int g = find_grant(grants, object);
  if (g < 0) return *required == 0 ? 0 : object_violation(*required);
  const std::uint32_t object_word = grants.grant_word(g);
  if (has_all(object_word, *required)) {
    if (*required == 0) *required = object_word;
    return 0;
  }
  std::uint32_t granted = object_word;
  bool other_column_suffices = false, own_column_seen = false;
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
  return violation(other_column_suffices ? dict_code::kColumnPrivilegeViolation : dict_code::kObjectPrivilegeViolation,
                   *required, granted);
}

}  // namespace brenvox::wire
