// Command-line front of tavrel-admin.
#include "app/admin/admin_commands.h"

#include <string.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "app/admin/site_setup.h"
#include "dataserver/server/password_input.h"

namespace tavrel::admin {
namespace {

constexpr int kDone = 0, kFailed = 1, kUsage = 2;
constexpr const char* kDefaultArea = "AREA1";

int usage() {
  std::fprintf(stderr,
               "usage: tavrel-admin init DIR --operator NAME [--area NAME]... [--postgresql CONNINFO]\n"
               "       tavrel-admin operator add DIR NAME --areas A,B [--code N]\n"
               "the operator's password is read from standard input\n"
               "\n"
               "init makes the data folder DIR (absent or empty) with the database \"Utenti\",\n"
               "each work area (AREA1 when none is given), the first operator, who may use\n"
               "them all, and the site's own accounts, whose generated passwords are kept in\n"
               "DIR/tavrel-site.ini, readable by its owner alone. With --postgresql the\n"
               "databases live in the PostgreSQL database CONNINFO names (as with\n"
               "\"dataserver init\"). operator add adds an operator who may use the work\n"
               "areas listed, with the operator code N (by default the next free one).\n");
  return kUsage;
}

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

std::vector<std::string> split_areas(const std::string& list) {
  std::vector<std::string> areas;
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    areas.push_back(list.substr(start, comma - start));
  areas.push_back(list.substr(start));
  return areas;
}

int cmd_init(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  NewSite site{a[0], {}, {}};
  NewOperator first;
  for (std::size_t i = 1; i < a.size(); i += 2) {
    if (i + 1 >= a.size()) return usage();
    if (a[i] == "--operator") first.name = a[i + 1];
    else if (a[i] == "--area") site.areas.push_back(a[i + 1]);
    else if (a[i] == "--postgresql") site.postgresql_conninfo = a[i + 1];
    else return usage();
  }
  if (first.name.empty()) return usage();
  if (site.areas.empty()) site.areas.push_back(kDefaultArea);
  if (!read_password(&first.password)) return kFailed;
  std::string error;
  const bool ok = init_site(site, first, &error);
  explicit_bzero(first.password.data(), first.password.size());
  return report(ok, error);
}

int cmd_operator(const std::vector<std::string>& a) {
  if (a.size() < 3 || a[0] != "add") return usage();
  NewOperator op;
  op.name = a[2];
  for (std::size_t i = 3; i < a.size(); i += 2) {
    if (i + 1 >= a.size()) return usage();
    if (a[i] == "--areas") {
      op.areas = split_areas(a[i + 1]);
    } else if (a[i] == "--code") {
      int code = 0;
      const std::string& text = a[i + 1];
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
      if (ec != std::errc() || end != text.data() + text.size() || code < 0) return usage();
      op.code = code;
    } else {
      return usage();
    }
  }
  if (op.areas.empty()) return usage();
  if (!read_password(&op.password)) return kFailed;
  std::string error;
  const bool ok = add_operator(a[1], op, &error);
  explicit_bzero(op.password.data(), op.password.size());
  return report(ok, error);
}

}  // namespace

int run_command(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "init") return cmd_init(rest);
  if (command == "operator") return cmd_operator(rest);
  return usage();
}

}  // namespace tavrel::admin
