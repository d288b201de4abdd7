// SQLSTATE to error kind: exact codes first, then whole classes.
#include "dataserver/store/postgresql/error_kinds.h"

#include <array>
#include <utility>

namespace dataserver::postgresql {

namespace {

// The size must match the entries: a spare slot would hold an empty state, which an empty SQLSTATE
// would match.
constexpr std::array<std::pair<std::string_view, ErrorKind>, 8> kExactStates{{
    {"23505", ErrorKind::duplicate_key},     // unique_violation
    {"23502", ErrorKind::null_in_not_null},  // not_null_violation
    {"55P03", ErrorKind::locked},           // lock_not_available
    {"40P01", ErrorKind::locked},           // deadlock_detected
    {"40001", ErrorKind::locked},           // serialization_failure
    {"57014", ErrorKind::interrupted},      // query_canceled (statement_timeout)
    {"57P01", ErrorKind::connection_lost},  // admin_shutdown
    {kRuleViolationSqlstate, ErrorKind::rule_violation},
}};

constexpr std::array<std::pair<std::string_view, ErrorKind>, 2> kStateClasses{{
    {"23", ErrorKind::constraint},       // integrity_constraint_violation
    {"08", ErrorKind::connection_lost},  // connection_exception
}};

}  // namespace

ErrorKind error_kind_for_sqlstate(std::string_view sqlstate) {
  // 23505 must be met here, as duplicate_key; the class loop would make it a plain constraint, as
  // it does 23503.
  for (const auto& [state, kind] : kExactStates)
    if (sqlstate == state) return kind;
  // An empty state, which accept() passes when the result has none, is harmless to substr at 0 and
  // matches no class.
  for (const auto& [state_class, kind] : kStateClasses)
    if (sqlstate.substr(0, 2) == state_class) return kind;
  // 0A000 ends here too, so run_prepared tests the SQLSTATE itself, not the kind.
  return ErrorKind::other;
}

}  // namespace dataserver::postgresql
