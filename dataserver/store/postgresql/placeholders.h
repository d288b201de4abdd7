// The dataserver writes SQL with "?" placeholders, numbered ones "?N" and,
// in PostgreSQL's own spelling, "$N"; PostgreSQL numbers its parameters
// "$1".."$n". A plain "?" takes the number after the highest one so far, a
// "?N" becomes "$N". The renumbering skips every "?" that is part of a
// literal or a comment: quoted strings ('', E'' with backslash escapes),
// quoted identifiers, dollar-quoted bodies, line and nested block comments.
#pragma once

#include <string>
#include <string_view>

namespace dataserver::postgresql {

struct NumberedSql {
  std::string text;
  int parameters = 0;  // the highest parameter number
};

NumberedSql number_placeholders(std::string_view sql);

}  // namespace dataserver::postgresql
