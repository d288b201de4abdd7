// Privilege checks against the user entry's grants.
#include "engine/dictionary/privileges.h"

namespace brenvox::dictionary {

namespace {

// An object key carries both kind and id; the dictionary is searched by the two together.
RecordView find(const DatabaseUserEntry& user, ObjectKey object) {
  return user.dictionary->find_object(wire::key_kind(object), wire::key_id(object));
}

// A DBA and the object's creator hold every right without a grant, so both checks below ask this
// before they read the grants.
bool has_every_right(const DatabaseUserEntry& user, RecordView record) {
  return user.is_dba() || record.creator() == user.user_id;
}

}  // namespace

// An unknown object and an object without a grant give the same empty result.
ObjectPrivileges user_object_privileges(const DatabaseUserEntry& user, ObjectKey object) {
  const RecordView record = find(user, object);
  if (!record) return {};
  if (has_every_right(user, record)) return {true, kAllRights};
  const wire::PrivilegeView grants(&user.privilege_block);
  const int g = wire::find_grant(grants, object);
  if (g < 0) return {};
  std::uint32_t word = grants.grant_word(g);
  // Rights granted on single columns are added to the object's word, so a right in the result may
  // hold for only some of the columns. With kAllRights there is nothing to add.
  if (word != kAllRights)
    for (std::size_t j = 0; j < grants.column_grant_count(g); ++j) word |= grants.column_grant_word(g, j);
  return {false, word};
}

code::ErrorWord check_column_privileges(const DatabaseUserEntry& user, ObjectKey object, std::uint16_t column,
                                        std::uint32_t* required) {
  const RecordView record = find(user, object);
  // An unknown object is answered as a violation of the required rights, not as an unknown name.
  if (!record) return wire::object_violation(*required);
  if (has_every_right(user, record)) {
    // required is also an output: 0 on entry comes back as kAllRights for a DBA or the creator,
    // while any other value is left as it was.
    if (*required == 0) *required = kAllRights;
    return 0;
  }
  return wire::check_granted(wire::PrivilegeView(&user.privilege_block), object, column, required);
}

}  // namespace brenvox::dictionary
