// The login's rules on typed values (see login_rules.h).
#include "app/shell/login_rules.h"

#include <algorithm>
#include <cctype>

#include "controls/common/text_characters.h"

namespace tavrel::shell {

std::string update_level(const ProgramVersion& own, const ProgramVersion& published) {
  // The numbers are compared from the major down and the first difference decides: own 4.9.9
  // against published 5.1.0 gives "2". Any difference counts, also a published number lower than
  // the program's own.
  if (published.major != own.major) return "2";
  if (published.minor != own.minor) return "1";
  if (published.revision != own.revision) return "0";
  return {};
}

std::vector<std::string> split_area_list(std::string_view list) {
  std::vector<std::string> areas;
  while (!list.empty()) {
    // Without a further "-" find gives npos, and substr then takes the whole rest as the last
    // name. In "A-B-" the rest after B is empty, so the loop ends without adding an empty name.
    const std::size_t cut = list.find('-');
    areas.emplace_back(list.substr(0, cut));
    list = cut == std::string_view::npos ? std::string_view{} : list.substr(cut + 1);
  }
  return areas;
}

bool area_list_holds(std::string_view list, std::string_view area) {
  // Needed because the split of "A--B" contains an empty name, which an empty area would match.
  if (area.empty()) return false;
  const std::vector<std::string> areas = split_area_list(list);
  return std::find(areas.begin(), areas.end(), area) != areas.end();
}

bool is_plain_database_name(std::string_view name) {
  // The character functions are undefined for negative values, which a plain char above 0x7F may
  // have, hence the casts. "A_1" passes; "_A", "1A" and "A-1" do not.
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  return !name.empty() && letter(name.front()) && std::all_of(name.begin(), name.end(), name_char);
}

bool meets_rules(const PasswordRules& rules, std::string_view new_password) {
  if (rules.min_digits > 0 && brenvox::controls::count_digits(new_password) < rules.min_digits) return false;
  // The test for a positive length comes before the cast, which would turn a negative number into
  // a huge one.
  if (rules.min_length > 0 && new_password.size() < static_cast<std::size_t>(rules.min_length)) return false;
  return true;
}

bool password_expired(const PasswordRules& rules, double days_since_change) {
  // The last valid day is included: with 90 days a password 90 days old still holds and one of 91
  // has expired.
  return rules.valid_days > 0 && days_since_change > rules.valid_days;
}

}  // namespace tavrel::shell
