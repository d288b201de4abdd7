// Reading the launcher's settings file.
#include "launcher/settings.h"

#include <charconv>
#include <fstream>

namespace brenvox::gavrotti {
namespace {

// Set by the build: the production site and its public key.
#ifndef GAVROTTI_SITE
#define GAVROTTI_SITE ""
#endif
#ifndef GAVROTTI_PUBLIC_KEY
#define GAVROTTI_PUBLIC_KEY ""
#endif

// Builds the launcher's settings in two layers: default_settings takes the build's values and the
// launcher's folder, then apply_settings_file overwrites single fields from a text file. Each line
// is trimmed, split at its first "=" and passed to apply_setting, whose false ends the reading.
constexpr const char* kUninstallerName = "st6unst";
constexpr const char* kUninstallLogName = "ST6UNST.LOG";

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return goes too, so files with Windows line ends read the same.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::optional<PublicKey> parse_key(std::string_view text) {
  PublicKey key{};
  if (!from_hex(text, key.data(), key.size())) return std::nullopt;
  return key;
}

bool parse_seconds(std::string_view text, long* value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The whole text must be a number: "30" passes, "30s" does not. Zero is accepted.
  return error == std::errc() && end == text.data() + text.size() && *value >= 0;
}

bool apply_setting(std::string_view name, std::string_view value, LauncherSettings* settings) {
  if (name == "site") {
    settings->site = std::string(value);
  } else if (name == "public-key") {
    // A malformed key replaces the earlier one with null, so a mistyped key does not fall back to
    // the build's.
    settings->public_key = parse_key(value);
    return settings->public_key.has_value();
  } else if (name == "connect-timeout") {
    return parse_seconds(value, &settings->limits.connect_timeout_seconds);
  } else if (name == "low-speed-limit") {
    return parse_seconds(value, &settings->limits.low_speed_bytes_per_second);
  } else if (name == "low-speed-time") {
    return parse_seconds(value, &settings->limits.low_speed_seconds);
  } else if (name == "uninstaller") {
    settings->uninstaller = std::string(value);
  } else {
    // No name leads to uninstall_log, so the file cannot change it.
    return false;
  }
  return true;
}

}  // namespace

LauncherSettings default_settings(const std::string& launcher_folder) {
  LauncherSettings settings;
  settings.site = GAVROTTI_SITE;
  settings.public_key = parse_key(GAVROTTI_PUBLIC_KEY);
  settings.uninstaller = launcher_folder + "/" + kUninstallerName;
  settings.uninstall_log = launcher_folder + "/" + kUninstallLogName;
  return settings;
}

bool apply_settings_file(const std::string& path, LauncherSettings* settings, std::string* reason) {
  std::ifstream in(path);
  if (!in) return true;
  std::string line;
  while (std::getline(in, line)) {
    // The view points into line and holds only until the next getline.
    std::string_view text = trim(line);
    if (text.empty() || text.front() == '#') continue;
    auto equals = text.find('=');
    if (equals == std::string_view::npos ||
        !apply_setting(trim(text.substr(0, equals)), trim(text.substr(equals + 1)), settings)) {
      *reason = path + ": cannot use the line \"" + line + "\"";
      // Lines before the bad one stay applied; those after it are not read.
      return false;
    }
  }
  return true;
}

}  // namespace brenvox::gavrotti
