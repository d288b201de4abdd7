// Data folders and their users.
#include "dataserver/accounts/user_admin.h"

#include <dirent.h>
#include <errno.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "dataserver/catalog/row_owner_catalog.h"
#include "dataserver/accounts/password_hash.h"
#include "dataserver/accounts/password_rules.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/site/site.h"
#include "dataserver/store/site/site_settings.h"
#include "engine/wire/login_scramble.h"

namespace dataserver {
namespace {

// The message in check_user_name spells this limit out as text, so the two change together.
constexpr std::size_t kNameMax = 31;
constexpr std::size_t kZoneRandomBytes = 8;
// Names the system keeps for itself.
constexpr const char* kReservedNames[] = {brenvox::wire::user_request::kSystemName,
                                         brenvox::wire::user_request::kPublicName};

// A path that cannot be opened as a folder counts as not empty, so make_data_folder refuses it
// instead of building there.
bool folder_is_empty(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool empty = true;
  while (dirent* e = readdir(d)) {
    // readdir lists these two entries even in an empty folder.
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  closedir(d);
  return empty;
}

// "Z" and 16 hex digits from the kernel's random source: no two servers
// share a zone.
bool random_zone(std::string* zone) {
  unsigned char bytes[kZoneRandomBytes];
  // A short read is refused like a failure, and *zone is still untouched at that point.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
  *zone = "Z";
  for (unsigned char b : bytes) {
    // Two digits and the terminating null; %02x keeps the leading zero, so byte 5 gives "05" and
    // the name's length stays fixed.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    *zone += hex;
  }
  return true;
}

// Shared by make_data_folder and add_user, so a first DBA and a later user pass the same checks.
// The cheap checks come first, the site's own rules next, and the costly hash is made only for a
// password that passed them all.
bool store_user(CatalogStore& catalog, const std::string& user, const std::string& password, bool dba,
                std::string* error) {
  if (std::string why = check_user_name(user); !why.empty()) return *error = why, false;
  if (std::string why = check_password(password); !why.empty()) return *error = why, false;
  const std::optional<PasswordRules> rules = catalog.password_rules();
  if (rules)
    if (std::string why = password_rule_broken(*rules, password); !why.empty()) return *error = why, false;
  auto hash = hash_password(password);
  if (!hash) return *error = "cannot hash the password", false;
  // The day is noted only when the site has rules. For a login without a day, password_expired
  // counts from the rules' since_day.
  return catalog.add_user({user, *hash, dba, kDefaultCreator, kDefaultAbortTime}, error) &&
         (!rules || catalog.note_password_set(user, password_day_today(), error));
}

}  // namespace

std::string check_user_name(const std::string& name) {
  if (name.empty() || name.size() > kNameMax) return "a user name has 1 to 31 characters";
  // The cast matters: isalpha and isalnum are undefined for negative values, which a plain char
  // above 127 can have.
  const auto c0 = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(c0) && c0 != '_' && c0 != '$') return "a user name begins with a letter, '_' or '$'";
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // '#' is allowed here but not as the first character: "a#1" passes, "#a" does not.
    if (!std::isalnum(c) && c != '_' && c != '$' && c != '#') return "a user name has letters, digits, '_', '$' and '#'";
  }
  // The comparison ignores case, so no spelling of a reserved name gets through.
  for (const char* reserved : kReservedNames)
    if (strcasecmp(name.c_str(), reserved) == 0) return name + " is a reserved name";
  return {};
}

std::string check_password(const std::string& password) {
  if (password.empty()) return "the password is empty";
  if (password.size() > kPasswordMaxLength) return "a password has at most 8 characters";
  return {};
}

namespace {

// An empty conninfo keeps the folder's data in SQLite.
bool make_data_folder(const std::string& dir, const std::string& user, const std::string& password,
                      const std::string& postgresql_conninfo, std::string* error) {
  // Checked before the folder is touched, so a bad name leaves nothing behind.
  if (std::string why = check_user_name(user); !why.empty()) return *error = why, false;
  if (std::string why = check_password(password); !why.empty()) return *error = why, false;
  if (::mkdir(dir.c_str(), 0700) != 0) {
    // Only an existing path goes on to the emptiness check; a plain file of that name fails there
    // too, because opendir refuses it.
    if (errno != EEXIST) return *error = "cannot make the folder " + dir + ": " + std::strerror(errno), false;
    if (!folder_is_empty(dir)) return *error = dir + " exists and is not an empty folder", false;
  }
  // mkdir leaves the mode of an existing folder as it was, so the mode is set here for both cases.
  if (::chmod(dir.c_str(), 0700) != 0) return *error = "cannot make " + dir + " private", false;
  std::string zone;
  if (!random_zone(&zone)) return *error = "no random source for the zone name", false;
  // Written before open_site, which is given only the folder and so has to find the connection
  // info in its settings.
  if (!postgresql_conninfo.empty() && !store::write_site_settings(dir, {postgresql_conninfo}, error)) return false;
  auto site = store::open_site(dir, error);
  auto catalog = site ? site->create_catalog(zone, error) : nullptr;
  // The first user is stored as a DBA. If only this step fails, the settings file stays, since the
  // catalog it leads to has been made.
  if (catalog && store_user(*catalog, user, password, true, error)) return true;
  // A folder whose catalog was not made can be made again.
  if (!catalog && !postgresql_conninfo.empty()) ::unlink((dir + "/" + store::kSettingsFile).c_str());
  return false;
}

}  // namespace

bool init_data_folder(const std::string& dir, const std::string& user, const std::string& password,
                      std::string* error) {
  return make_data_folder(dir, user, password, {}, error);
}

bool init_postgresql_data_folder(const std::string& dir, const std::string& user, const std::string& password,
                                 const std::string& conninfo, std::string* error) {
  // make_data_folder takes an empty conninfo as the choice of SQLite, so without this check the
  // caller would get the other kind of folder and no error.
  if (conninfo.empty()) return *error = "the PostgreSQL connection info is empty", false;
  return make_data_folder(dir, user, password, conninfo, error);
}

bool remove_outside_data(const std::string& dir, std::string* error) {
  auto site = store::open_site(dir, error);
  return site && site->remove_outside_data(error);
}

bool set_password_rules(const std::string& dir, PasswordRules rules, std::string* error) {
  // 0 is accepted because it turns a rule off, both in password_rule_broken and in
  // password_expired.
  if (rules.min_length < 0 || rules.min_digits < 0 || rules.valid_days < 0)
    return *error = "password rules are counts of 0 or more", false;
  // A higher minimum could not be met: with min_length 9, check_password refuses every password
  // long enough for the rule.
  if (rules.min_length > std::int64_t(kPasswordMaxLength) ||
      rules.min_digits > std::int64_t(kPasswordMaxLength))
    return *error = "a password has at most 8 characters", false;
  auto site = store::open_site(dir, error);
  auto catalog = site ? site->open_catalog(error) : nullptr;
  if (!catalog) return false;
  // Passwords set before keep counting from today.
  const auto before = catalog->password_rules();
  // The caller's since_day is overwritten. Rules first set on day 100 and changed on day 120 to
  // valid_days 40 let a password without a day of its own last through day 140, not 160.
  rules.since_day = before ? before->since_day : password_day_today();
  return catalog->set_password_rules(rules, error);
}

bool fix_password(const std::string& dir, const std::string& user, std::string* error) {
  auto site = store::open_site(dir, error);
  auto catalog = site ? site->open_catalog(error) : nullptr;
  if (!catalog) return false;
  if (!catalog->find_user(user)) return *error = "no user " + user, false;
  return catalog->fix_password(user, error);
}

bool set_row_owner_column(const std::string& dir, const std::string& database, const std::string& table,
                          const std::string& column, std::string* error) {
  // The name is checked before database_file_name turns it into the name of a file to open.
  if (!valid_database_name(database)) return *error = "no database " + database, false;
  auto site = store::open_site(dir, error);
  auto db = site ? site->open_database(database_file_name(database), store::Access::read_write, error) : nullptr;
  if (!db) return false;
  // Set before begin_write, so that the wait covers taking the write lock too.
  db->set_lock_wait(store::kSiteLockWaitMs);
  if (!db->begin_write(error)) return false;
  // A failed change and a failed commit both end in the rollback below, which gets nullptr so that
  // *error keeps the message of the step that failed.
  if (catalog::set_row_owner_column(db.get(), table, column, error) && db->commit(error)) return true;
  db->rollback(nullptr);
  return false;
}

bool add_user(const std::string& dir, const std::string& user, const std::string& password, bool dba,
              std::string* error) {
  auto site = store::open_site(dir, error);
  auto catalog = site ? site->open_catalog(error) : nullptr;
  return catalog && store_user(*catalog, user, password, dba, error);
}

std::optional<std::vector<std::string>> database_names(const std::string& dir, std::string* error) {
  auto site = store::open_site(dir, error);
  if (!site) return std::nullopt;
  return site->database_names();
}

bool read_password_rules(const std::string& dir, std::optional<PasswordRules>* rules, std::string* error) {
  auto site = store::open_site(dir, error);
  auto catalog = site ? site->open_catalog(error) : nullptr;
  // *rules is left alone on failure, so the return value alone tells a site without rules from a
  // catalog that was not read.
  if (!catalog) return false;
  *rules = catalog->password_rules();
  return true;
}

bool has_login_with_other_password(const std::string& dir, const std::string& user, const std::string& password,
                                   std::string* error) {
  auto site = store::open_site(dir, error);
  auto catalog = site ? site->open_catalog(error) : nullptr;
  if (!catalog) return false;
  const auto login = catalog->find_user(user);
  // An unknown user gives false without any hashing. False therefore also covers a free name, and
  // a caller must look at *error to tell these from an unread catalog.
  return login && !password_matches(password, &login->password_hash);
}

}  // namespace dataserver
