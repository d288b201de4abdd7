// The backend-neutral kinds of a failed PostgreSQL operation, mapped from
// the SQLSTATE the server reports, so that callers react to a lock, a time
// limit or a broken rule the same way whatever the backend.
#pragma once

#include <string>
#include <string_view>

namespace dataserver::postgresql {

enum class ErrorKind {
  none,
  locked,           // a lock not granted in time, a deadlock, a serialization failure
  interrupted,      // the statement time limit, or a cancel
  duplicate_key,    // a primary key or unique index refused the row
  null_in_not_null, // a NOT NULL column refused a NULL
  constraint,       // any other integrity rule: CHECK, foreign key, exclusion
  rule_violation,   // a DAL rule checked by our own trigger functions
  connection_lost,  // the server or the socket went away
  other,
};

// The SQLSTATE our trigger functions raise for a broken DAL rule; its class
// "DL" is one that PostgreSQL does not use.
inline constexpr std::string_view kRuleViolationSqlstate = "DL001";

ErrorKind error_kind_for_sqlstate(std::string_view sqlstate);

// What a failed operation left: its kind, the server's SQLSTATE (empty when
// the failure is ours or the connection's) and a message for people.
struct Error {
  ErrorKind kind = ErrorKind::none;
  std::string sqlstate;
  std::string message;
};

}  // namespace dataserver::postgresql
