// Salted password hashes (yescrypt through libcrypt) and their constant-time
// check. Plain passwords are never stored or logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dataserver {

// The cost a new hash is made at: libcrypt's recommended one, or its lowest
// (test accounts, whose logins need not be slow). A check takes the cost the
// stored hash carries.
enum class HashCost { recommended, lowest };

// A new hash with a fresh random salt; nullopt when libcrypt fails.
std::optional<std::string> hash_password(std::string_view password, HashCost cost = HashCost::recommended);
// Whether the password gives the stored hash. With no stored hash (unknown
// user) the same work is done against a fixed dummy, so that the answer
// takes as long either way.
bool password_matches(std::string_view password, const std::string* stored_hash);

}  // namespace dataserver
