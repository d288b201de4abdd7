// The dataserver writes SQL with "?" placeholders; PostgreSQL numbers its
// parameters "$1".."$n". The renumbering skips every "?" that is part of a
// literal or a comment: quoted strings ('', E'' with backslash escapes),
// quoted identifiers, dollar-quoted bodies, line and nested block comments.
#pragma once

#include <string>
#include <string_view>

namespace dataserver::postgresql {

struct NumberedSql {
  std::string text;
  int parameters = 0;  // how many "?" became "$n"
};

NumberedSql number_placeholders(std::string_view sql);

}  // namespace dataserver::postgresql
