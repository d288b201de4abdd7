// Sites of the main program: data folder, databases, accounts, operators.
#include "app/admin/site_setup.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/admin/dal_session.h"
#include "app/admin/site_settings.h"
#include "app/database/code_keys.h"
#include "app/database/open_validity.h"
#include "app/database/demo/demo_scripts.h"
#include "app/database/program_version.h"
#include "app/database/schema_scripts.h"
#include "app/database/session_scripts.h"
#include "app/printing/print_templates.h"
#include "dataserver/accounts/password_hash.h"
#include "dataserver/accounts/password_rules.h"
#include "dataserver/accounts/user_admin.h"

namespace tavrel::admin {
namespace {

using schema::kProgramName;
using schema::kUsersDatabase;

// The site's own accounts: the administrator that owns the databases, and
// the account with which the login reads the published version.
constexpr const char* kAdminUser = "tavadmin";
constexpr const char* kUpdateCheckUser = "tavcheck";
// The group of every database through which the operators get their rights.
constexpr const char* kOperatorsGroup = "personale";
constexpr std::size_t kAreaNameMax = 18;
// "utenti".CodOp is a smallint.
constexpr int kMaxOperatorCode = 32767;
// The operators whose code is this or lower are the site's administrators.
constexpr int kLastAdministratorCode = 1;
// Under the data folder: the reports the program writes and the templates
// of its parametric prints.
constexpr const char* kProgramFolders[] = {"Report", "Parametriche"};

// Why the name cannot be an operator's, or empty when it can.
std::string operator_name_refusal(const std::string& name) {
  if (std::string why = dataserver::check_user_name(name); !why.empty()) return why;
  if (strcasecmp(name.c_str(), kAdminUser) == 0 || strcasecmp(name.c_str(), kUpdateCheckUser) == 0)
    return name + " is an account of the site itself";
  return {};
}

// A printed CHAR value without its padding.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Work areas are separated by "-" in an operator's row of "utenti".
std::string area_list(const std::vector<std::string>& areas) {
  std::string list;
  for (const std::string& a : areas) list += (list.empty() ? "" : "-") + a;
  return list;
}

bool check_areas(const std::vector<std::string>& areas, std::string* error) {
  if (areas.empty()) return *error = "no work area given", false;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (std::string why = check_area_name(areas[i]); !why.empty()) return *error = why, false;
    for (std::size_t j = 0; j < i; ++j)
      if (strcasecmp(areas[i].c_str(), areas[j].c_str()) == 0) return *error = areas[i] + " is given twice", false;
  }
  return true;
}

// The engine's in-process dataserver serves the folder named by this
// variable; it is read when the first session logs in.
void serve_folder_in_process(const std::string& dir) { setenv("BRENVOX_DATA_DIR", dir.c_str(), 1); }

bool open_as_admin(const std::string& dir, DalSession* session, std::string* error) {
  auto account = read_admin_account(dir, error);
  if (!account) return false;
  serve_folder_in_process(dir);
  return session->open(account->user, account->password, error);
}

// The keys that keep the code tables' codes unique, one statement a line.
std::string code_keys_script() {
  std::string script;
  for (const schema::CodeKey& key : schema::kCodeKeys) script += schema::create_code_key(key) + "\n";
  return script;
}

// The work areas of the site, the users' database left out.
std::optional<std::vector<std::string>> work_areas(const std::string& dir, std::string* error) {
  auto names = dataserver::database_names(dir, error);
  if (!names) return std::nullopt;
  std::vector<std::string> areas;
  for (const std::string& name : *names)
    if (strcasecmp(name.c_str(), kUsersDatabase) != 0) areas.push_back(name);
  return areas;
}

// "AREA: TABLE holds the code C N times" for every code held twice or more.
bool find_repeated_codes(DalSession& s, const std::string& area, std::vector<std::string>* repeated,
                         std::string* error) {
  for (const schema::CodeKey& key : schema::kCodeKeys) {
    const std::string table(key.table), column(key.column);
    std::vector<std::string> printed;
    if (!s.run("open database " + area + ";\nselect " + column + ", count(*) from " + table + " group by " + column +
                   " having count(*) > 1 order by " + column + ";\nprintall;\nclose database " + area + ";",
               &printed, error))
      return false;
    for (std::size_t i = 0; i + 1 < printed.size(); i += 2)
      repeated->push_back(area + ": " + table + " holds the code " + printed[i] + " " + printed[i + 1] + " times");
  }
  return true;
}

// What the server keeps from the operators beyond their grants: each
// operator's row of "utenti" is its own, so an operator that is no
// administrator of the database changes only that row (the login writes the
// day of its password change there); and the update check's password,
// which every account that runs the program reads, is changed by no one
// but the site's administrator.
bool keep_site_rights(const std::string& dir, std::string* error) {
  std::string why;
  if (!dataserver::set_row_owner_column(dir, kUsersDatabase, "utenti", "user", &why))
    return *error = "cannot keep each operator's row its own: " + why, false;
  if (!dataserver::fix_password(dir, kUpdateCheckUser, &why))
    return *error = "cannot keep the update check's password: " + why, false;
  return true;
}

bool make_database(DalSession& s, const std::string& name, std::string_view script, std::string* error) {
  std::string why;
  if (!s.run("create database " + name + ";", &why) ||
      !s.run("open database " + name + ";\n" + std::string(script) + "\nclose database " + name + ";", &why))
    return *error = "cannot make the database " + name + ": " + why, false;
  return true;
}

// Each work area gets its demonstration data in a session of its own, since
// the scripts' variables live as long as the session.
bool load_demo(const std::string& dir, const std::string& area, const DemoData& demo, std::string* error) {
  DalSession s;
  if (!open_as_admin(dir, &s, error)) return false;
  std::string why;
  const bool loaded =
      s.run("open database " + area + ";", &why) && s.run(std::string(demo::master_data_script()), &why) &&
      s.run("integer clienti = " + std::to_string(demo.customers) + ";\n" + std::string(demo::customers_script()),
            &why) &&
      (!demo.extras || s.run(std::string(demo::demo_extras_script()), &why)) &&
      s.run("close database " + area + ";", &why);
  if (!loaded) return *error = "cannot load the demonstration data into " + area + ": " + why, false;
  return true;
}

// The one value a program prints, or empty.
bool query_value(DalSession& s, const std::string& program, std::string* value, std::string* error) {
  std::vector<std::string> printed;
  if (!s.run(program + "\nprintall;", &printed, error)) return false;
  *value = printed.empty() ? "" : printed[0];
  return true;
}

// The operator's code: the one asked for, which no operator may hold yet,
// or one above the highest in "utenti" (1 for the first).
bool choose_operator_code(DalSession& s, const std::optional<int>& asked, int* code, std::string* error) {
  std::string found;
  if (asked) {
    if (*asked < 0 || *asked > kMaxOperatorCode)
      return *error = "an operator code is a number from 0 to " + std::to_string(kMaxOperatorCode), false;
    if (!query_value(s, "select user from utenti where CodOp = " + std::to_string(*asked) + ";", &found, error))
      return false;
    if (!found.empty())
      return *error = "the operator code " + std::to_string(*asked) + " is " + trimmed(found) + "'s", false;
    *code = *asked;
    return true;
  }
  if (!query_value(s, "select max(CodOp) from utenti;", &found, error)) return false;
  *code = found.empty() ? 1 : std::atoi(found.c_str()) + 1;
  if (*code > kMaxOperatorCode)
    return *error = "every operator code up to " + std::to_string(kMaxOperatorCode) + " is taken", false;
  return true;
}

// What the site's password rules ask of a password, as a person reads it.
std::string password_rules_text(const dataserver::PasswordRules& rules) {
  std::string text = "the password needs " + std::to_string(std::max<std::int64_t>(rules.min_length, 1)) + " to " +
                     std::to_string(dataserver::kPasswordMaxLength) + " characters";
  if (rules.min_digits == 1) text += " with a digit";
  if (rules.min_digits > 1) text += " with " + std::to_string(rules.min_digits) + " digits";
  return text;
}

// Why the operator's password cannot be used on the site (its length, the
// password rules the server holds, or the other password of a login of the
// server that the name has already, which adding a user never replaces),
// or empty when it can.
std::string password_refusal(const std::string& dir, const NewOperator& op) {
  if (std::string why = dataserver::check_password(op.password); !why.empty()) return why;
  std::string error;
  std::optional<dataserver::PasswordRules> rules;
  if (!dataserver::read_password_rules(dir, &rules, &error)) return error;
  if (rules && !dataserver::password_rule_broken(*rules, op.password).empty()) return password_rules_text(*rules);
  if (dataserver::has_login_with_other_password(dir, op.name, op.password, &error))
    return op.name + " is a user of the database server already, with another password";
  return error;
}

// Everything that can refuse an operator, asked before anything changes.
bool check_new_operator(DalSession& s, const std::string& dir, const NewOperator& op, int* code, std::string* error) {
  if (std::string why = operator_name_refusal(op.name); !why.empty()) return *error = why, false;
  if (!check_areas(op.areas, error)) return false;
  for (const std::string& area : op.areas) {
    if (strcasecmp(area.c_str(), kUsersDatabase) == 0) return *error = area + " is no work area", false;
    std::string why;
    if (!s.run("open database " + area + ";\nclose database " + area + ";", &why))
      return *error = "no work area " + area + ": " + why, false;
  }
  if (!s.run(std::string("open database ") + kUsersDatabase + ";", error)) return false;
  std::string found;
  bool checked = query_value(s, "select user from utenti where user = " + dal_text(op.name) + ";", &found, error);
  if (checked && !found.empty()) {
    *error = op.name + " is an operator already";
    checked = false;
  }
  checked = checked && choose_operator_code(s, op.code, code, error);
  std::string ignored;
  s.run(std::string("close database ") + kUsersDatabase + ";", &ignored);
  if (!checked) return false;
  if (std::string why = password_refusal(dir, op); !why.empty()) return *error = why, false;
  return true;
}

// The operator's accounts in the databases, in step: each database it is
// added to is noted, so that a step that fails takes the earlier ones back
// and leaves the site as it was.
class OperatorAccounts {
 public:
  OperatorAccounts(DalSession& s, const NewOperator& op) : s_(s), op_(op) {}
  OperatorAccounts(const OperatorAccounts&) = delete;
  OperatorAccounts& operator=(const OperatorAccounts&) = delete;
  ~OperatorAccounts() {
    if (!done_) take_back();
  }

  // Adds the operator to the database with the same password, as the
  // login's password change expects, and to its operators' group; then
  // runs `more` there.
  bool add_to(const std::string& database, const std::string& more, std::string* error) {
    const std::string user = dal_text(op_.name);
    if (!s_.run("open database " + database + ";\nadd user " + user + " password " + dal_text(op_.password) + ";",
                error)) {
      close(database);
      return false;
    }
    added_.push_back(database);
    const bool made = s_.run("add user " + user + " to " + dal_text(kOperatorsGroup) + ";\n" + more, error);
    close(database);
    return made;
  }
  void keep() { done_ = true; }

 private:
  void close(const std::string& database) {
    std::string ignored;
    s_.run("close database " + database + ";", &ignored);
  }
  void take_back() {
    std::string ignored;
    for (const std::string& database : added_) {
      const std::string row = strcasecmp(database.c_str(), kUsersDatabase) == 0
                                  ? "delete from utenti where user = " + dal_text(op_.name) + ";\n"
                                  : "";
      s_.run("open database " + database + ";\n" + row + "remove user " + dal_text(op_.name) + ";", &ignored);
      close(database);
    }
  }

  DalSession& s_;
  const NewOperator& op_;
  std::vector<std::string> added_;
  bool done_ = false;
};

bool add_operator_with(DalSession& s, const std::string& dir, const NewOperator& op, std::string* error) {
  int code = 0;
  if (!check_new_operator(s, dir, op, &code, error)) return false;
  // Only the site's administrators change the company row's password
  // rules, and make or take away the row (the group has the rest).
  const std::string rules_right =
      code <= kLastAdministratorCode ? "grant insert, update, delete on ana__azi to " + dal_text(op.name) + ";" : "";
  OperatorAccounts accounts(s, op);
  if (!accounts.add_to(kUsersDatabase,
                       "insert into utenti (user, Progamma, Area, Email, CodOp) values (" + dal_text(op.name) + ", " +
                           dal_text(kProgramName) + ", " + dal_text(area_list(op.areas)) + ", '', " +
                           std::to_string(code) + ");",
                       error))
    return false;
  for (const std::string& area : op.areas)
    if (!accounts.add_to(area, rules_right, error)) return false;
  accounts.keep();
  return true;
}

}  // namespace

std::string check_area_name(const std::string& name) {
  if (name.empty() || name.size() > kAreaNameMax) return "a work area's name has 1 to 18 characters";
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return "a work area's name begins with a letter";
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return "a work area's name has letters, digits and '_'";
  if (strcasecmp(name.c_str(), kUsersDatabase) == 0) return name + " is the users' database, no work area";
  return {};
}

namespace {

// The update-check account with its password, the in-process host, the
// Internet check off, and the release notes looked for in the site's own
// folder.
SiteSettings new_site_settings(const std::string& dir, const std::string& check_password) {
  SiteSettings settings;
  settings.update_check_user = kUpdateCheckUser;
  settings.update_check_password = check_password;
  std::error_code ignored;
  settings.release_notes_address = "file://" + std::filesystem::absolute(dir, ignored).lexically_normal().string();
  return settings;
}

// The folders the program writes its reports into and reads its print
// templates from, with the shipped templates.
bool make_program_folders(const std::string& dir, std::string* error) {
  for (const char* folder : kProgramFolders) {
    const std::string path = dir + "/" + folder;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return *error = "cannot make " + path, false;
  }
  return printing::install_print_templates(dir + "/Report", error) &&
         printing::install_parametric_templates(dir + "/Parametriche", error);
}

// *folder_made tells whether the data folder was made here.
bool make_site(const NewSite& site, const NewOperator& first, bool* folder_made, std::string* error) {
  if (!check_areas(site.areas, error)) return false;
  if (std::string why = operator_name_refusal(first.name); !why.empty()) return *error = why, false;
  if (std::string why = dataserver::check_password(first.password); !why.empty()) return *error = why, false;
  if (!session::install_session_scripts(error)) return false;
  auto admin_password = generate_password(), check_password = generate_password();
  if (!admin_password || !check_password) return *error = "no random source for the passwords", false;
  const bool made = site.postgresql_conninfo.empty()
                        ? dataserver::init_data_folder(site.dir, kAdminUser, *admin_password, error)
                        : dataserver::init_postgresql_data_folder(site.dir, kAdminUser, *admin_password,
                                                                  site.postgresql_conninfo, error);
  if (!made) return false;
  *folder_made = true;
  if (!write_admin_account(site.dir, {kAdminUser, *admin_password}, error) ||
      !write_site_settings(site.dir, new_site_settings(site.dir, *check_password), error) ||
      !make_program_folders(site.dir, error))
    return false;

  DalSession s;
  if (!open_as_admin(site.dir, &s, error) ||
      !make_database(s, kUsersDatabase, schema::users_database_script(), error))
    return false;
  std::string why;
  if (!s.run(std::string("open database ") + kUsersDatabase + ";\nadd user " + dal_text(kUpdateCheckUser) +
                 " password " + dal_text(*check_password) + ";\ngrant select on funzioni to " +
                 dal_text(kUpdateCheckUser) + ";\nclose database " + kUsersDatabase + ";",
             &why))
    return *error = "cannot add the update-check account: " + why, false;
  if (!keep_site_rights(site.dir, error)) return false;
  // The version the login compares with its own: the one of this tavrel-admin.
  const ProgramVersion v = program_version();
  if (!s.run(std::string("open database ") + kUsersDatabase +
                 ";\ninsert into funzioni (programma, Rmaj, Rmin, Rrev) values (" + dal_text(kProgramName) + ", " +
                 std::to_string(v.major) + ", " + std::to_string(v.minor) + ", " + std::to_string(v.revision) +
                 ");\nclose database " + kUsersDatabase + ";",
             &why))
    return *error = "cannot write the program's version: " + why, false;
  for (const std::string& area : site.areas)
    if (!make_database(s, area, std::string(schema::work_area_script()) + "\n" +
                                    std::string(schema::work_area_indexes_script()) + "\n" + code_keys_script(),
                       error))
      return false;
  NewOperator op = first;
  op.areas = site.areas;
  if (!add_operator_with(s, site.dir, op, error)) return false;
  if (site.demo) {
    for (const std::string& area : site.areas)
      if (!load_demo(site.dir, area, *site.demo, error)) return false;
    if (!apply_password_rules(site.dir, error)) return false;
  }
  return true;
}

// The company's rules of one work area; none when it has no company row.
bool read_company_rules(DalSession& s, const std::string& area, std::optional<dataserver::PasswordRules>* rules,
                        std::string* error) {
  std::vector<std::string> printed;
  const std::string program = "open database " + area +
                              ";\nselect pwvalgg, pwminalf, pwminnum from ana__azi;\nprintall;\nclose database " +
                              area + ";";
  if (!s.run(program, &printed, error))
    return false;
  rules->reset();
  if (printed.size() < 3) return true;
  dataserver::PasswordRules r;
  r.valid_days = std::atoll(printed[0].c_str());
  r.min_length = std::atoll(printed[1].c_str());
  r.min_digits = std::atoll(printed[2].c_str());
  *rules = r;
  return true;
}

// The stricter of two: the longer lengths, the shorter validity (0 is none).
dataserver::PasswordRules stricter(const dataserver::PasswordRules& a, const dataserver::PasswordRules& b) {
  dataserver::PasswordRules r;
  r.min_length = std::max(a.min_length, b.min_length);
  r.min_digits = std::max(a.min_digits, b.min_digits);
  r.valid_days = a.valid_days <= 0 ? b.valid_days : b.valid_days <= 0 ? a.valid_days : std::min(a.valid_days, b.valid_days);
  return r;
}

}  // namespace

bool apply_password_rules(const std::string& dir, std::string* error) {
  DalSession s;
  if (!open_as_admin(dir, &s, error)) return false;
  auto names = dataserver::database_names(dir, error);
  if (!names) return false;
  std::optional<dataserver::PasswordRules> site_rules;
  for (const std::string& area : *names) {
    if (strcasecmp(area.c_str(), kUsersDatabase) == 0) continue;
    std::optional<dataserver::PasswordRules> rules;
    if (!read_company_rules(s, area, &rules, error)) return false;
    if (rules) site_rules = site_rules ? stricter(*site_rules, *rules) : *rules;
  }
  return !site_rules || dataserver::set_password_rules(dir, *site_rules, error);
}

bool init_site(const NewSite& site, const NewOperator& first, std::string* error) {
  std::error_code ignored;
  const bool existed = std::filesystem::exists(site.dir, ignored);
  bool folder_made = false;
  if (make_site(site, first, &folder_made, error)) return true;
  // A site that could not be made whole is taken away again, so that init
  // can be run again: its databases in PostgreSQL, then the folder; a
  // folder that was there before (empty, or the folder would not have been
  // made) stays, empty.
  if (folder_made) {
    std::string why;
    if (!dataserver::remove_outside_data(site.dir, &why))
      *error += "; its databases in PostgreSQL are left behind: " + why;
    if (!existed) {
      std::filesystem::remove_all(site.dir, ignored);
    } else {
      for (const auto& entry : std::filesystem::directory_iterator(site.dir, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  return false;
}

bool upgrade_site(const std::string& dir, std::string* error) {
  DalSession s;
  if (!open_as_admin(dir, &s, error)) return false;
  const auto areas = work_areas(dir, error);
  if (!areas || !keep_site_rights(dir, error)) return false;
  // A key cannot be made over codes held twice: the site is left as it is
  // until someone decides which row of each keeps the code.
  std::vector<std::string> repeated;
  for (const std::string& area : *areas)
    if (!find_repeated_codes(s, area, &repeated, error)) return false;
  if (!repeated.empty()) {
    *error = "the code tables cannot get their keys while codes are held twice; change or delete these rows first:";
    for (const std::string& line : repeated) *error += "\n  " + line;
    return false;
  }
  for (const std::string& area : *areas) {
    if (!s.run("open database " + area + ";", error)) return false;
    // Customers and meters without an end date were open: they get the
    // date that marks an open record, which the masks look for.
    if (!s.run(std::string("update ana__ute set utdatfi = '") + schema::kOpenValidityEndDal +
                   "' where utdatfi is null;\nupdate mov__con set cndatfi = '" + schema::kOpenValidityEndDal +
                   "' where cndatfi is null;",
               error))
      return false;
    for (const schema::CodeKey& key : schema::kCodeKeys) {
      std::string why;
      // A key that init or an earlier upgrade made is there already.
      if (!s.run(schema::create_code_key(key), &why) && why.find("already exists") == std::string::npos)
        return *error = "cannot add the key " + std::string(key.key) + " to " + area + ": " + why, false;
    }
    if (!s.run("close database " + area + ";", error)) return false;
  }
  return true;
}

bool add_operator(const std::string& dir, const NewOperator& op, std::string* error) {
  DalSession s;
  return open_as_admin(dir, &s, error) && add_operator_with(s, dir, op, error);
}

}  // namespace tavrel::admin
