// The site's settings file, kept in the data folder and readable by its
// owner alone: the accounts that tavrel-admin makes for the site, with
// their generated passwords. The main program takes its update-check
// account from here; no password is built into any program.
#pragma once

#include <optional>
#include <string>

namespace tavrel::admin {

inline constexpr const char* kSiteSettingsFile = "tavrel-site.ini";

struct SiteSettings {
  std::string admin_user, admin_password;
  std::string update_check_user, update_check_password;
};

// Writes DIR/tavrel-site.ini, mode 0600 from its first byte; an existing
// file is refused.
bool write_site_settings(const std::string& dir, const SiteSettings& settings, std::string* error);
std::optional<SiteSettings> read_site_settings(const std::string& dir, std::string* error);

// Eight letters and digits from the kernel's random source: the longest
// password a login carries.
std::optional<std::string> generate_password();

}  // namespace tavrel::admin
