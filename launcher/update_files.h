// What each kind of update fetches from the download site and where it is
// kept: the main program's files, or the sibling program's for any other name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brenvox::gavrotti {

struct ProgramFiles {
  bool is_main_program;
  const char* manifest_path;   // signed list of the files below, on the site
  const char* program_path;    // mode 0 on the site
  const char* installer_path;  // mode 1 on the site
  const char* archive_path;    // mode 2 on the site
  const char* program_name;    // the program file in the installation folder
  const char* installer_name;  // kept in the download folder
  const char* archive_name;    // kept in the download folder
};

// "tavrel" selects the main program; every other name the sibling program.
const ProgramFiles& files_for(std::string_view program_name);

struct PlannedDownload {
  std::string site_path;   // appended to the site's address
  std::string local_name;  // inside the download folder
  std::string manifest_name;  // the file's name in the manifest
};

// The one download a mode asks for; null for modes that download nothing.
std::optional<PlannedDownload> download_for(const ProgramFiles& files, int download_mode);

// The folder below the installation folder that downloads go to.
constexpr const char* kDownloadFolderName = "Aggiornamenti";

}  // namespace brenvox::gavrotti
