// The site's password rules (see password_rules.h).
#include "dataserver/accounts/password_rules.h"

#include <algorithm>
#include <cctype>

#include "platform/clock/clock.h"

namespace dataserver {

std::int64_t password_day_today() {
  constexpr std::int64_t kSecondsPerDay = 86400;
  const std::int64_t seconds = brenvox::clock_wall_seconds();
  // Integer division rounds toward zero, so seconds before the epoch are rounded down by hand: -1
  // gives -((1 + 86399) / 86400) = -1, where plain division would give day 0.
  return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

std::string password_rule_broken(const PasswordRules& rules, std::string_view password) {
  // The length is counted in bytes, and a minimum of 0 turns the rule off.
  if (rules.min_length > 0 && std::int64_t(password.size()) < rules.min_length)
    return "password shorter than " + std::to_string(rules.min_length) + " characters";
  const auto digits = std::count_if(password.begin(), password.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (rules.min_digits > 0 && digits < rules.min_digits)
    return "password with fewer than " + std::to_string(rules.min_digits) + " digits";
  return {};
}

bool password_expired(const PasswordRules& rules, std::optional<std::int64_t> set_day, std::int64_t today) {
  if (rules.valid_days <= 0) return false;
  // The last valid day is included: with valid_days 30 and a password set on day 100, day 130
  // still passes and day 131 does not.
  return today - set_day.value_or(rules.since_day) > rules.valid_days;
}

}  // namespace dataserver
