// Making and extending a site of the main program: a data folder with the
// database "Utenti", the work areas, the site's own administrator and
// update-check accounts, and the operators. Everything past the folder
// itself is done with DAL through the engine's client API, logged in to
// the folder's in-process dataserver as the site's administrator.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel::admin {

// The demonstration data loaded into every work area of a new site.
struct DemoData {
  int customers = 0;       // how many customers, with their readings, bills and payments
  bool extras = false;     // the notes, events and balances of the hand-made set
};

struct NewSite {
  std::string dir;
  std::vector<std::string> areas;     // work areas (database names)
  std::string postgresql_conninfo;    // empty: the databases live in SQLite
  std::optional<DemoData> demo;       // none: the work areas stay empty
};

struct NewOperator {
  std::string name, password;
  std::vector<std::string> areas;     // the work areas the operator may use
  std::optional<int> code;            // the operator code; by default the next free one
};

// Makes the folder (which must be absent or empty), its databases and the
// first operator, who may use every work area of the site, and installs
// the session scripts for the user who runs it.
bool init_site(const NewSite& site, const NewOperator& first, std::string* error);
// Adds an operator to the site made in dir.
bool add_operator(const std::string& dir, const NewOperator& op, std::string* error);

// The company's password rules of the site's work areas, the strictest of
// each, become the server's, so that every client meets them, not only the
// program's login. None are set while no work area has its company row.
bool apply_password_rules(const std::string& dir, std::string* error);

// Brings the work areas of a site made by an older tavrel-admin up to this
// one: each code table gets the key that keeps its codes unique, and the
// customers and meters without an end date get 31/12/2029, the open mark.
// Refused, with every code held twice listed and nothing changed, while
// any table holds one twice.
bool upgrade_site(const std::string& dir, std::string* error);

// Why a work-area name cannot be used, or empty when it can.
std::string check_area_name(const std::string& name);

}  // namespace tavrel::admin
