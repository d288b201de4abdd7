// Privilege checks against the user entry's grants.
#include "engine/dictionary/privileges.h"

namespace brenvox::dictionary {

namespace {

struct BitCode {
  std::uint32_t bit;
  code::Code code;
};

// Bit order decides which missing privilege is reported.
constexpr BitCode kPrivilegeCodes[] = {
    {PRIV_SELECT, code::kSelectRequired},       {PRIV_INSERT, code::kInsertRequired},
    {PRIV_UPDATE, code::kUpdateRequired},       {PRIV_DELETE, code::kDeleteRequired},
    {PRIV_REFERENCE, code::kReferenceRequired}, {PRIV_EXECUTE, 0},
    {PRIV_GRANT, code::kGrantRequired},
};

bool has_all(std::uint32_t granted, std::uint32_t required) { return (granted & required) == required; }

RecordView find(const DatabaseUserEntry& user, ObjectKey object) {
  return user.dictionary->find_object(wire::key_kind(object), wire::key_id(object));
}

bool has_every_right(const DatabaseUserEntry& user, RecordView record) {
  return user.is_dba() || record.creator() == user.user_id;
}

// The grant entry for the object, or -1.
int grant_of(const wire::PrivilegeView& grants, ObjectKey object) {
  for (std::size_t i = 0; i < grants.grant_count(); ++i)
    if (grants.grant_object(i) == object) return static_cast<int>(i);
  return -1;
}

code::ErrorWord violation(code::Code general, std::uint32_t required, std::uint32_t granted) {
  return code::error_word(privilege_error_code(required, granted), general);
}

}  // namespace

code::Code privilege_error_code(std::uint32_t required, std::uint32_t granted) {
  const std::uint32_t missing = required & ~granted;
  for (const BitCode& b : kPrivilegeCodes)
    if ((missing & b.bit) != 0) return b.code;
  return 0;
}

ObjectPrivileges user_object_privileges(const DatabaseUserEntry& user, ObjectKey object) {
  const RecordView record = find(user, object);
  if (!record) return {};
  if (has_every_right(user, record)) return {true, kAllRights};
  const wire::PrivilegeView grants(&user.privilege_block);
  const int g = grant_of(grants, object);
  if (g < 0) return {};
  std::uint32_t word = grants.grant_word(g);
  if (word != kAllRights)
    for (std::size_t j = 0; j < grants.column_grant_count(g); ++j) word |= grants.column_grant_word(g, j);
  return {false, word};
}

code::ErrorWord check_column_privileges(const DatabaseUserEntry& user, ObjectKey object, std::uint16_t column,
                                        std::uint32_t* required) {
  const RecordView record = find(user, object);
  if (!record) return violation(code::kObjectPrivilegeViolation, *required, 0);
  if (has_every_right(user, record)) {
    if (*required == 0) *required = kAllRights;
    return 0;
  }
  const wire::PrivilegeView grants(&user.privilege_block);
  if (grants.empty()) return violation(code::kObjectPrivilegeViolation, *required, 0);
  const int g = grant_of(grants, object);
  if (g < 0) return *required == 0 ? 0 : violation(code::kObjectPrivilegeViolation, *required, 0);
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
  return violation(other_column_suffices ? code::kColumnPrivilegeViolation : code::kObjectPrivilegeViolation,
                   *required, granted);
}

}  // namespace brenvox::dictionary
