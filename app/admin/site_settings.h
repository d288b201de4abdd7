// The site's two settings files in the data folder. tavrel-site.ini is what
// every operator's program reads of its site, so every account that runs
// the program may read it: the database host, the update-check account
// (whose only right is reading the published version), the address of the
// release notes, whether it checks the Internet connection, the site's
// keywords (bulk billing, customer deletion), each kept as a salted hash,
// and the work areas' print settings. tavrel-admin.ini holds the site
// administrator's account, readable by its owner alone; only tavrel-admin
// reads it. No password or keyword is built into any program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::admin {

inline constexpr const char* kSiteSettingsFile = "tavrel-site.ini";
inline constexpr const char* kAdminAccountFile = "tavrel-admin.ini";
// No hosts-file line names it, so the engine's in-process dataserver
// answers over the site's data folder.
inline constexpr const char* kInProcessHost = "Acqua";

// The account that owns the site's databases, with every right in them.
struct AdminAccount {
  std::string user, password;
};

struct SiteSettings {
  std::string update_check_user, update_check_password;
  std::string database_host = kInProcessHost;
  // The base address below which the release notes are published.
  std::string release_notes_address;
  // Off: the program counts as connected, as on an office network without
  // Internet.
  bool check_internet = false;
  // Empty while no keyword is set.
  std::string bulk_keyword_hash;
  std::string customer_deletion_keyword_hash;
  // The work areas whose installments print and register as invoices paid
  // through the postal account; in the file, names separated by commas.
  std::vector<std::string> installments_as_invoices_areas;
  // The work areas that print the reduced formal notice; in the file,
  // names separated by commas.
  std::vector<std::string> reduced_notice_areas;
  // The work areas whose formal notices carry a signature block, each
  // "AREA|place|signatory"; in the file, separated by ";".
  std::vector<std::string> notice_signatures;
};

// The keywords a site keeps: each guards one job of the main program.
enum class SiteKeyword { bulk_billing, customer_deletion };

// Writes DIR/tavrel-site.ini, mode 0644; an existing file is refused.
bool write_site_settings(const std::string& dir, const SiteSettings& settings, std::string* error);
// Replaces DIR/tavrel-site.ini whole, through a new file renamed over it,
// so that a reader finds the old file or the new one.
bool replace_site_settings(const std::string& dir, const SiteSettings& settings, std::string* error);
std::optional<SiteSettings> read_site_settings(const std::string& dir, std::string* error);

// Writes DIR/tavrel-admin.ini, mode 0600 from its first byte; an existing
// file is refused.
bool write_admin_account(const std::string& dir, const AdminAccount& account, std::string* error);
// The administrator's account. A site made before the account had a file
// of its own kept it in tavrel-site.ini: it is moved out of there first.
std::optional<AdminAccount> read_admin_account(const std::string& dir, std::string* error);

// Eight letters and digits from the kernel's random source: the longest
// password a login carries.
std::optional<std::string> generate_password();

// Why a text cannot be a site keyword (12 digits and lower-case letters),
// or empty when it can.
std::string check_keyword(std::string_view keyword);
// Keeps the hash of keyword `which` in DIR/tavrel-site.ini.
bool set_keyword(const std::string& dir, SiteKeyword which, std::string_view keyword, std::string* error);

}  // namespace tavrel::admin
