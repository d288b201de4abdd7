// The site's password rules as the server applies them: a password that is
// set must hold them, and a login whose password is older than they allow
// may read and renew its password but change nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataserver/store/site/catalog_store.h"

namespace dataserver {

// Today as the rules count days: days since the epoch, UTC.
std::int64_t password_day_today();
// Why the password breaks the rules, or empty when it holds them.
std::string password_rule_broken(const PasswordRules& rules, std::string_view password);
// Whether a password set on set_day (none: before the rules) is past its
// validity today.
bool password_expired(const PasswordRules& rules, std::optional<std::int64_t> set_day, std::int64_t today);

}  // namespace dataserver
