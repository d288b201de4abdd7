// The rules the login applies to what was typed: the version level that
// sends an outdated program to the launcher, the work-area list of an
// operator's row in "utenti", and the password rules of a work area's
// company row (length, digits, days of validity). Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/database/program_version.h"

namespace tavrel::shell {

// The launcher's mode digit for a published version: "2" when the major
// number differs, else "1" when the minor does, else "0" when the revision
// does; empty when the versions are the same and no update is due.
std::string update_level(const ProgramVersion& own, const ProgramVersion& published);

// The areas of a "-"-separated list, in order: "A-B" and "A-B-" hold A and
// B, "A--B" holds A, an empty name and B.
std::vector<std::string> split_area_list(std::string_view list);
// Whether the list names the area as a whole name, with case; an empty
// area is never held.
bool area_list_holds(std::string_view list, std::string_view area);

// Whether a typed work area can stand in "open database" and "close
// database": a letter, then letters, digits and "_".
bool is_plain_database_name(std::string_view name);

// The longest password the engine's login carries.
inline constexpr std::size_t kPasswordMax = 8;

// The password rules of a work area's company row; 0 means no rule.
struct PasswordRules {
  std::int16_t valid_days = 0;  // pwvalgg
  std::int16_t min_length = 0;  // pwminalf
  std::int16_t min_digits = 0;  // pwminnum
};

// Whether a new password keeps the work area's length and digit rules.
bool meets_rules(const PasswordRules& rules, std::string_view new_password);

// The days since the last password change; 1000 when none is recorded, so
// that a password without a change date counts as old.
inline constexpr double kNeverChangedDays = 1000;
// Whether a password last changed that many days ago has expired.
bool password_expired(const PasswordRules& rules, double days_since_change);

}  // namespace tavrel::shell
