// The installation folder and the changes to it: the folder the command line
// names is checked before anything is written; the program file is replaced
// by a verified download; the record of the version installed keeps an older
// signed manifest from taking the installation back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher/manifest.h"
#include "launcher/version.h"

namespace brenvox::gavrotti {

// Why the launcher refuses to work in that installation folder, or null when
// it accepts it: it must be an absolute path written in its normal form
// (no ".", "..", doubled or trailing "/", no "\"), an existing folder that the
// launcher may write in. Windows-1252, for the window.
std::optional<std::string> install_folder_refusal(std::string_view folder);

// Copies the downloaded file over the program file: written beside it,
// checked again against the manifest's entry as it is copied, made
// executable and renamed into place, which works while the old program runs.
bool replace_program_file(const std::string& download, const std::string& program_file,
                          const ManifestEntry& expected, std::string* reason);

// The version recorded beside the program file, below which nothing is
// installed; null in a fresh installation (neither program file nor
// record). False with the reason when the check cannot be made: the record
// is missing beside an installed program, is no regular file of its own (a
// symbolic link) or holds no version.
bool read_installed_version(const std::string& program_file, std::optional<Version>* version,
                            std::string* reason);
bool write_installed_version(const std::string& program_file, const Version& version,
                             std::string* reason);

// Modes of what the launcher puts in place.
constexpr unsigned kProgramFileMode = 0755;
constexpr unsigned kPrivateProgramMode = 0700;
constexpr unsigned kPrivateDataMode = 0600;

}  // namespace brenvox::gavrotti
