// The settings file of a data folder that keeps its data on a database
// server: the backend and how to reach it. The conninfo may hold a
// password, so the file is made private (0600) from its first byte, never
// through a symbolic link, and its content is never shown.
#pragma once

#include <optional>
#include <string>

namespace dataserver::store {

inline constexpr const char* kSettingsFile = "settings";

struct SiteSettings {
  std::string postgresql_conninfo;
};

// Writes the settings of a new folder; an existing file is refused.
bool write_site_settings(const std::string& data_dir, const SiteSettings& settings, std::string* error);
// The folder's settings; nullopt without a message when the folder has no
// settings file (its data is in SQLite), nullopt with one when the file
// cannot be read.
std::optional<SiteSettings> read_site_settings(const std::string& data_dir, std::string* error);

}  // namespace dataserver::store
