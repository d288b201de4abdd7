// Test accounts with password hashes at the lowest cost the format takes.
// A stored hash carries its own cost, so a login to a test folder checks in
// a few milliseconds instead of taking most of a test case's time; the
// server's own cost stays covered by the account tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "dataserver/accounts/password_hash.h"
#include "dataserver/store/site/catalog_store.h"
#include "dataserver/store/site/site.h"

namespace dataserver::testing {

// How a test folder's accounts are hashed: cheaply, or at the server's own
// cost where a test or benchmark measures logins.
enum class LoginHash { cheap, as_made };

// Gives the folder's existing logins cheap hashes of their passwords; false
// when the catalog cannot be opened or a login is unknown.
inline bool cheapen_logins(const std::string& data_dir,
                           const std::initializer_list<std::pair<std::string, std::string>>& logins) {
  std::string error;
  const auto site = store::open_site(data_dir, &error);
  const auto catalog = site ? site->open_catalog(&error) : nullptr;
  if (!catalog) return false;
  bool all = true;
  for (const auto& [user, password] : logins) {
    const auto hash = hash_password(password, HashCost::lowest);
    if (!hash || !catalog->find_user(user) || !catalog->set_password_hash(user, *hash, &error)) all = false;
  }
  return all;
}

}  // namespace dataserver::testing
