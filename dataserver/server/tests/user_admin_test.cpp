// Data folders and users: name and password rules, private modes, duplicate
// and reserved names, stored hashes that check in both directions.
#include "dataserver/accounts/user_admin.h"

#include <crypt.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "dataserver/accounts/password_hash.h"
#include "dataserver/accounts/password_rules.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/store/site/sqlite_site.h"

namespace dataserver {
namespace {

// Opens the site first and then its catalog, with both steps reporting through the same error
// text. A failed step gives null, so each test asserts the result before using it.
std::unique_ptr<CatalogStore> open_catalog(const std::string& dir, std::string* error) {
  const auto site = store::open_site(dir, error);
  return site ? site->open_catalog(error) : nullptr;
}

// check_user_name returns the reason for a refusal, so an empty text means the name is accepted.
// The two long names sit on the limit: 31 characters pass and 32 do not. "system" and "PUBLIC" are
// refused as reserved names whatever their case.
TEST(UserAdmin, NameRules) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"op1", true},     {"_x", true},      {"$sys#1", true}, {"A234567890123456789012345678901", true},
               {"", false},       {"1op", false},    {"op-1", false},  {"A2345678901234567890123456789012", false},
               {"system", false}, {"PUBLIC", false}, {"a b", false}};
  for (const Case& c : cases) EXPECT_EQ(check_user_name(c.name).empty(), c.ok) << c.name;
}

// A password holds 1 to 8 characters. The cases take both ends of that range and the first length
// outside each.
TEST(UserAdmin, PasswordRules) {
  EXPECT_FALSE(check_password("").empty());
  EXPECT_TRUE(check_password("x").empty());
  EXPECT_TRUE(check_password("12345678").empty());
  EXPECT_FALSE(check_password("123456789").empty());
}

// The site's password rules: what a password must hold, when it is past
// its validity (counted from the day it was set, or from the rules' own
// day for one set before), and that users added afterwards meet them.
TEST(UserAdmin, PasswordRulesOfTheSite) {
  // These rules go straight to the checking functions, without a folder, so since_day can be a
  // small fixed number and the day arithmetic below does not depend on the clock.
  const PasswordRules rules{.min_length = 6, .min_digits = 2, .valid_days = 30, .since_day = 100};
  struct Case {
    const char* password;
    bool holds;
  } cases[] = {{"abcd12", true}, {"abc12", false}, {"abcde1", false}, {"12345678", true}, {"", false}};
  // "abc12" has its two digits but five characters, while "abcde1" has six characters but one
  // digit, so each minimum is shown to refuse by itself. "12345678" passes because no letters are
  // asked for.
  for (const Case& c : cases) EXPECT_EQ(password_rule_broken(rules, c.password).empty(), c.holds) << c.password;
  EXPECT_TRUE(password_rule_broken(PasswordRules{}, "x").empty()) << "no rules, no refusal";

  // The last valid day is the set day plus valid_days: 200 + 30 = 230 still passes and 231 is
  // expired. Without a set day the count starts at since_day, so the limit is 100 + 30 = 130.
  EXPECT_FALSE(password_expired(rules, 200, 230));
  EXPECT_TRUE(password_expired(rules, 200, 231));
  EXPECT_FALSE(password_expired(rules, std::nullopt, 130)) << "counted from the rules' day";
  EXPECT_TRUE(password_expired(rules, std::nullopt, 131));
  // Zero valid_days means passwords do not expire, however far apart the two days are.
  EXPECT_FALSE(password_expired(PasswordRules{.valid_days = 0}, 0, 100000));

  testing::TempDataFolder folder;
  std::string error;
  // Added while the folder has no rules, so this login gets no set day; the check on "before"
  // further down depends on this order.
  EXPECT_TRUE(add_user(folder.dir(), "before", "x", false, &error)) << error;
  EXPECT_FALSE(set_password_rules(folder.dir(), {.min_length = 9}, &error)) << "longer than a password can be";
  ASSERT_TRUE(set_password_rules(folder.dir(), {.min_length = 6, .min_digits = 2, .valid_days = 30}, &error)) << error;
  EXPECT_FALSE(add_user(folder.dir(), "weak", "abcde1", false, &error));
  EXPECT_TRUE(add_user(folder.dir(), "strong", "abcd12", false, &error)) << error;

  auto catalog = open_catalog(folder.dir(), &error);
  ASSERT_TRUE(catalog) << error;
  const auto stored = catalog->password_rules();
  ASSERT_TRUE(stored);
  // The rules were passed without a since_day, so set_password_rules must have filled in today
  // itself.
  EXPECT_EQ(stored->since_day, password_day_today());
  EXPECT_EQ(catalog->password_set_day("STRONG"), password_day_today()) << "names ignore case";
  EXPECT_FALSE(catalog->password_set_day("before")) << "set before the rules";
  // Setting the rules again keeps the day they began.
  ASSERT_TRUE(catalog->set_password_rules({.valid_days = 5, .since_day = 7}, &error)) << error;
  // The catalog's own method stored day 7 exactly as given. As 7 differs from today and from the
  // unset value, finding it afterwards shows that this call carried the old day over.
  ASSERT_TRUE(set_password_rules(folder.dir(), {.valid_days = 10}, &error)) << error;
  EXPECT_EQ(catalog->password_rules()->since_day, 7);
}

TEST(UserAdmin, InitMakesAPrivateFolderWithTheFirstDba) {
  testing::TempDataFolder folder;
  struct stat st{};
  ASSERT_EQ(stat(folder.dir().c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions to compare.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(store::catalog_file_of(folder.dir()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string error;
  auto catalog = open_catalog(folder.dir(), &error);
  ASSERT_TRUE(catalog) << error;
  auto user = catalog->find_user("op1");
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->dba);
  EXPECT_EQ(user->creator, kDefaultCreator);
  EXPECT_EQ(user->abort_time, kDefaultAbortTime);
  EXPECT_EQ(user->password_hash.find("pw1"), std::string::npos);
  EXPECT_TRUE(password_matches("pw1", &user->password_hash));
  EXPECT_FALSE(password_matches("pw2", &user->password_hash));
  // A null hash stands for having nothing to compare with, and must count as a mismatch.
  EXPECT_FALSE(password_matches("pw1", nullptr));
  EXPECT_EQ(catalog->zone().size(), 17u);
}

// New hashes take libcrypt's recommended cost; a hash stored at another
// cost (here yescrypt's lowest) still checks.
TEST(UserAdmin, HashesTakeTheLibrarysCostAndStoredOnesStillCheck) {
  char recommended[CRYPT_GENSALT_OUTPUT_SIZE];
  // A cost of 0 asks libcrypt for its default, and the null random bytes let it draw its own salt.
  // Salts therefore differ between calls, and the test compares just the prefix and cost.
  ASSERT_TRUE(crypt_gensalt_rn("$y$", 0, nullptr, 0, recommended, sizeof recommended));
  const auto made = hash_password("pw1");
  ASSERT_TRUE(made);
  // "$y$" and the cost field.
  const auto cost = [](std::string_view hash) { return hash.substr(0, hash.find('$', 3)); };
  // The search starts at index 3, past "$y$", so it stops at the "$" that ends the cost field;
  // "$y$j75$..." would give "$y$j75".
  EXPECT_EQ(cost(*made), cost(recommended));
  const std::string lowest = "$y$j75$eFXYpwTJ25EtqNnLijMg3.$KuxP8MxcKXIwnUGiHxGh2bWFWH.4/EUhEinxteQgnA5";
  struct Case {
    const char* password;
    const std::string* hash;
    bool matches;
  } cases[] = {{"pw1", &*made, true}, {"pw2", &*made, false}, {"pw1", &lowest, true}, {"pw2", &lowest, false}};
  for (const Case& c : cases) EXPECT_EQ(password_matches(c.password, c.hash), c.matches) << c.password << " " << *c.hash;
}

TEST(UserAdmin, AddUserRefusesDuplicatesIgnoringCase) {
  testing::TempDataFolder folder;
  std::string error;
  EXPECT_TRUE(add_user(folder.dir(), "clerk", "c1", false, &error)) << error;
  EXPECT_FALSE(add_user(folder.dir(), "CLERK", "c2", false, &error));
  EXPECT_NE(error.find("already exists"), std::string::npos);
  EXPECT_FALSE(add_user(folder.dir(), "long", "123456789", false, &error));
  auto catalog = open_catalog(folder.dir(), &error);
  ASSERT_TRUE(catalog);
  auto clerk = catalog->find_user("Clerk");
  ASSERT_TRUE(clerk);
  EXPECT_FALSE(clerk->dba);
  // The nine-character password was refused above, and the refusal must not leave a login behind.
  EXPECT_FALSE(catalog->find_user("long"));
}

TEST(UserAdmin, InitRefusesAFolderInUseAndLeavesNothingForBadInput) {
  testing::TempDataFolder folder;
  std::string error;
  // Name and password are valid here, so the existing folder is the reason for the refusal.
  EXPECT_FALSE(init_data_folder(folder.dir(), "op2", "pw", &error));
  const std::string fresh = folder.root() + "/fresh";
  EXPECT_FALSE(init_data_folder(fresh, "op1", "123456789", &error));
  EXPECT_FALSE(init_data_folder(fresh, "1bad", "pw", &error));
  struct stat st{};
  // Neither bad input may leave the directory behind, so stat has to fail.
  EXPECT_NE(stat(fresh.c_str(), &st), 0);
  // The root exists but is merely the parent of the data folder, so opening it as one must fail.
  EXPECT_FALSE(ServerContext::open(folder.root(), ServerSettings{}, &error));
}

}  // namespace
}  // namespace dataserver
