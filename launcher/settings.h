// The launcher's settings: the download site, the key its manifests are
// signed with, the transfer limits and the uninstaller. The build gives the
// site and the key; the file "gavrotti.conf" beside the launcher may set any
// of them, one "name = value" a line ("#" starts a comment).
#pragma once

#include <optional>
#include <string>

#include "launcher/curl_downloader.h"
#include "launcher/manifest.h"

namespace brenvox::gavrotti {

constexpr const char* kSettingsFileName = "gavrotti.conf";

struct LauncherSettings {
  std::string site;                      // web address the download paths follow
  std::optional<PublicKey> public_key;   // without one nothing verifies
  TransferLimits limits;
  std::string uninstaller;               // the setup toolkit's uninstaller
  std::string uninstall_log;             // handed to it after "-n"
};

// The build's settings for a launcher living in this folder.
LauncherSettings default_settings(const std::string& launcher_folder);

// Applies the settings file; a missing file changes nothing. False, with the
// reason, for a line it cannot use.
bool apply_settings_file(const std::string& path, LauncherSettings* settings, std::string* reason);

}  // namespace brenvox::gavrotti
