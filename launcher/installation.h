// Changes to the installation folder: the program file replaced by a
// verified download, and the record of the version installed, which keeps an
// older signed manifest from taking the installation back.
#pragma once

#include <optional>
#include <string>

#include "launcher/manifest.h"
#include "launcher/version.h"

namespace brenvox::gavrotti {

// Copies the downloaded file over the program file: written beside it,
// checked again against the manifest's entry as it is copied, made
// executable and renamed into place, which works while the old program runs.
bool replace_program_file(const std::string& download, const std::string& program_file,
                          const ManifestEntry& expected, std::string* reason);

// The record beside the program file; null when there is none yet.
std::optional<Version> read_installed_version(const std::string& program_file);
bool write_installed_version(const std::string& program_file, const Version& version,
                             std::string* reason);

// Modes of what the launcher puts in place.
constexpr unsigned kProgramFileMode = 0755;
constexpr unsigned kPrivateProgramMode = 0700;
constexpr unsigned kPrivateDataMode = 0600;

}  // namespace brenvox::gavrotti
