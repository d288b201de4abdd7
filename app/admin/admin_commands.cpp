// Command-line front of tavrel-admin.
#include "app/admin/admin_commands.h"

#include <string.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/admin/site_settings.h"
#include "app/admin/site_setup.h"
#include "dataserver/accounts/password_input.h"

namespace tavrel::admin {
namespace {

// Each subcommand handler turns its words into a request for the site functions and returns one of
// these statuses, which run_command hands back as the exit status of the program. A malformed
// command line gives kUsage before standard input is read; a missing password or keyword, or a
// refusal by the site functions, gives kFailed. Secrets are read last and overwritten as soon as
// the call that needs them returns.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;
constexpr const char* kDefaultArea = "AREA1";
// The customers of the hand-made demonstration data, and the most that
// --demo-customers makes: a generated customer's bills have up to 36
// lines, whose serial ids are 32-bit integers.
constexpr int kDemoCustomers = 50;
// The bound follows from the serial ids: 59,652,323 customers times 36 lines is 2,147,483,628,
// just under the 32-bit limit of 2,147,483,647, and one customer more would pass it. The usage
// text spells the number out, so both change together.
constexpr int kMaxDemoCustomers = 59'652'323;

// Returns kUsage so that a handler can print the help and leave with `return usage();`.
int usage() {
  std::fprintf(stderr,
               "usage: tavrel-admin init DIR --operator NAME [--area NAME]... [--postgresql CONNINFO]\n"
               "                         [--demo | --demo-customers N]\n"
               "       tavrel-admin operator add DIR NAME --areas A,B [--code N]\n"
               "       tavrel-admin keyword DIR [--customer-deletion]\n"
               "       tavrel-admin password-rules DIR\n"
               "       tavrel-admin upgrade DIR\n"
               "the operator's password and the keyword are read from standard input\n"
               "\n"
               "init makes the data folder DIR (absent or empty) with the database \"Utenti\",\n"
               "each work area (AREA1 when none is given), the first operator, who may use\n"
               "them all, and the site's own accounts with generated passwords: the\n"
               "administrator's in DIR/tavrel-admin.ini, readable by its owner alone, the\n"
               "update check's in DIR/tavrel-site.ini, which every operator's tavrel reads.\n"
               "With --postgresql the databases live in the PostgreSQL database CONNINFO\n"
               "names (as with \"dataserver init\"). --demo fills each work area with the\n"
               "demonstration data (about fifty customers), --demo-customers N with N\n"
               "generated customers (1 to 59652323). init also installs the session scripts\n"
               "for the user who runs it.\n"
               "operator add adds an operator who may use the work areas listed, with the\n"
               "operator code N (0 to 32767, by default the next free one); operators with\n"
               "code 0 or 1 may change the work areas' password rules.\n"
               "keyword sets the keyword of the bulk billing, with --customer-deletion the\n"
               "keyword of the customer deletion (12 digits and lower-case letters each),\n"
               "which DIR/tavrel-site.ini keeps as a salted hash.\n"
               "password-rules makes the password rules of the work areas' general\n"
               "parameters (the strictest of each) the database server's, which every\n"
               "client then meets; init --demo does it once the data is loaded.\n"
               "upgrade brings the work areas of a site made by an older tavrel-admin up to\n"
               "this one: each operator may change only its own row of the operators, only\n"
               "the site's administrator the update check's password, and the code tables\n"
               "get the keys that keep their codes unique; while a table holds a code twice\n"
               "it changes nothing and lists those codes.\n");
  return kUsage;
}

// The error text is printed only on failure; whatever it holds after a success is ignored.
int report(bool ok, const std::string& error) {
  if (ok) return kDone;
  std::fprintf(stderr, "tavrel-admin: %s\n", error.c_str());
  return kFailed;
}

bool read_password(std::string* password) {
  if (dataserver::read_password_line(password)) return true;
  std::fprintf(stderr, "tavrel-admin: no password on standard input\n");
  return false;
}

// Blank entries are kept: "A,,B" gives "A", "" and "B", so the site functions refuse the empty
// name instead of silently dropping it.
std::vector<std::string> split_areas(const std::string& list) {
  std::vector<std::string> areas;
  std::size_t start = 0;
  // `start` moves just past each comma: for "A,B" the loop takes "A" and leaves `start` at 2.
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    areas.push_back(list.substr(start, comma - start));
  // What follows the last comma, or the whole text without one, so the list has at least one
  // entry.
  areas.push_back(list.substr(start));
  return areas;
}

// A whole number from min to max, or nothing.
std::optional<int> number_in(const std::string& text, int min, int max) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end test refuses trailing characters such as "12x". Empty text, a leading space and a
  // number too large for int already fail in from_chars.
  if (ec != std::errc() || end != text.data() + text.size() || n < min || n > max) return std::nullopt;
  return n;
}

// a[0] is the folder, and options follow in any order. A repeated --area adds an area, while a
// repeated --operator or --postgresql replaces the earlier value.
int cmd_init(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  NewSite site{a[0], {}, {}, {}};
  NewOperator first;
  for (std::size_t i = 1; i < a.size();) {
    // Tested before the pair check below because --demo takes no value: it moves on by one word,
    // every other option by two.
    if (a[i] == "--demo") {
      if (site.demo) return usage();
      site.demo = DemoData{kDemoCustomers, true};
      i += 1;
      continue;
    }
    if (i + 1 >= a.size()) return usage();
    const std::string& value = a[i + 1];
    if (a[i] == "--demo-customers") {
      // An engaged site.demo means a demonstration option was given already, so the two exclude
      // each other and neither may be repeated.
      if (site.demo) return usage();
      auto n = number_in(value, 1, kMaxDemoCustomers);
      if (!n) {
        std::fprintf(stderr, "tavrel-admin: --demo-customers makes 1 to %d customers, not \"%s\"\n",
                     kMaxDemoCustomers, value.c_str());
        return kUsage;
      }
      site.demo = DemoData{*n, false};
    } else if (a[i] == "--operator") {
      first.name = value;
    } else if (a[i] == "--area") {
      site.areas.push_back(value);
    } else if (a[i] == "--postgresql") {
      site.postgresql_conninfo = value;
    } else {
      return usage();
    }
    i += 2;
  }
  if (first.name.empty()) return usage();
  // The default applies only when no area was named; it is not added to the areas given.
  if (site.areas.empty()) site.areas.push_back(kDefaultArea);
  // Read after the whole command line has been accepted, so a mistyped option does not first wait
  // for a password.
  if (!read_password(&first.password)) return kFailed;
  std::string error;
  const bool ok = init_site(site, first, &error);
  // Runs before the result is looked at, so the password is overwritten after a failure too.
  explicit_bzero(first.password.data(), first.password.size());
  return report(ok, error);
}

int cmd_operator(const std::vector<std::string>& a) {
  // The words are "add", the folder and the name, so the options begin at index 3 and come in
  // pairs.
  if (a.size() < 3 || a[0] != "add") return usage();
  NewOperator op;
  op.name = a[2];
  for (std::size_t i = 3; i < a.size(); i += 2) {
    if (i + 1 >= a.size()) return usage();
    if (a[i] == "--areas") {
      op.areas = split_areas(a[i + 1]);
    } else if (a[i] == "--code") {
      // The upper bound is left wide on purpose of the later check: 40000 passes here and
      // add_operator refuses it with a message naming the real range, while text that is no int
      // gets the usage.
      op.code = number_in(a[i + 1], 0, std::numeric_limits<int>::max());
      // An empty op.code means that the next free code is chosen, so a malformed one has to stop
      // here.
      if (!op.code) return usage();
    } else {
      return usage();
    }
  }
  // True only when --areas is missing, since split_areas returns at least one entry.
  if (op.areas.empty()) return usage();
  if (!read_password(&op.password)) return kFailed;
  std::string error;
  const bool ok = add_operator(a[1], op, &error);
  explicit_bzero(op.password.data(), op.password.size());
  return report(ok, error);
}

int cmd_keyword(const std::vector<std::string>& a) {
  if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "--customer-deletion")) return usage();
  const SiteKeyword which = a.size() == 2 ? SiteKeyword::customer_deletion : SiteKeyword::bulk_billing;
  std::string keyword;
  // Uses the same line reader as the passwords, but directly, so that the message speaks of a
  // keyword.
  if (!dataserver::read_password_line(&keyword)) {
    std::fprintf(stderr, "tavrel-admin: no keyword on standard input\n");
    return kFailed;
  }
  std::string error;
  // The form of the keyword is checked inside set_keyword, so a wrong one ends as kFailed, not as
  // kUsage.
  const bool ok = set_keyword(a[0], which, keyword, &error);
  explicit_bzero(keyword.data(), keyword.size());
  return report(ok, error);
}

int cmd_password_rules(const std::vector<std::string>& a) {
  if (a.size() != 1) return usage();
  std::string error;
  // `error` is passed by reference, so report sees the text that the call wrote, whichever
  // argument is evaluated first.
  return report(apply_password_rules(a[0], &error), error);
}

int cmd_upgrade(const std::vector<std::string>& a) {
  if (a.size() != 1) return usage();
  std::string error;
  return report(upgrade_site(a[0], &error), error);
}

}  // namespace

int run_command(int argc, char** argv) {
  // Also guards the range below, which needs argv + 2 to be no further than argv + argc.
  if (argc < 2) return usage();
  const std::string command = argv[1];
  // Without the program name and the command, so index 0 is the first word after the command.
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "init") return cmd_init(rest);
  if (command == "operator") return cmd_operator(rest);
  if (command == "keyword") return cmd_keyword(rest);
  if (command == "password-rules") return cmd_password_rules(rest);
  if (command == "upgrade") return cmd_upgrade(rest);
  return usage();
}

}  // namespace tavrel::admin
