// The administration of a data folder: making one with its first DBA user,
// and adding users. Names follow DAL's identifier rules; passwords must fit
// the login's password field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/site/catalog_store.h"
#include "engine/wire/login_scramble.h"
#include "engine/wire/user_requests.h"

namespace dataserver {

// Users made here get the defaults of ADD USER.
inline constexpr const char* kDefaultCreator = brenvox::wire::user_request::kDefaultCreator;
inline constexpr long kDefaultAbortTime = brenvox::wire::user_request::kDefaultAbortTime;
// The longest password a login carries.
inline constexpr std::size_t kPasswordMaxLength = brenvox::wire::kLoginPasswordMax;

// Creates the folder (mode 0700; an existing one must be empty) with its
// catalog and a random zone name, and adds the first user as a DBA.
bool init_data_folder(const std::string& dir, const std::string& user, const std::string& password,
                      std::string* error);
// The same for a folder whose settings name a PostgreSQL database, which
// must not hold a server catalog yet: the catalog and the DAL databases
// live there.
bool init_postgresql_data_folder(const std::string& dir, const std::string& user, const std::string& password,
                                 const std::string& conninfo, std::string* error);
// Takes away what the data folder made by init keeps outside itself (its
// databases and catalog in PostgreSQL), before the folder is removed.
bool remove_outside_data(const std::string& dir, std::string* error);
bool add_user(const std::string& dir, const std::string& user, const std::string& password, bool dba,
              std::string* error);
// Sets the site's password rules (PasswordRules' since_day is the server's
// own). Every password set afterwards must hold them; one older than their
// validity lets its user read and renew it, nothing else.
bool set_password_rules(const std::string& dir, PasswordRules rules, std::string* error);
// Lets only a server administrator set the user's password from now on.
bool fix_password(const std::string& dir, const std::string& user, std::string* error);
// Makes the column of a table of the database the one that names the user
// each row belongs to: whoever holds less than every right on the table
// changes and deletes only the rows with its own name, and never that
// column.
bool set_row_owner_column(const std::string& dir, const std::string& database, const std::string& table,
                          const std::string& column, std::string* error);

// The names of the folder's databases; nullopt when the folder is no data
// folder.
std::optional<std::vector<std::string>> database_names(const std::string& dir, std::string* error);
// The site's password rules (nullopt in *rules when it has none); false when
// the catalog cannot be read.
bool read_password_rules(const std::string& dir, std::optional<PasswordRules>* rules, std::string* error);
// Whether the server has a login of that name with another password; false
// too when the catalog cannot be read, which *error then says.
bool has_login_with_other_password(const std::string& dir, const std::string& user, const std::string& password,
                                   std::string* error);

// Why a user name or password cannot be used, or empty when it can.
std::string check_user_name(const std::string& name);
std::string check_password(const std::string& password);

}  // namespace dataserver
