// The download paths on the site and the local names of both programs.
#include "launcher/update_files.h"

#include "launcher/command_line.h"

namespace brenvox::gavrotti {
namespace {

// Both tables are filled by position, so their values must stay in the order of the fields of
// ProgramFiles.
constexpr ProgramFiles kMainProgram = {
    true,
    "/download/Tavrel.manifest",
    "/download/Tavrel.exe",
    "/download/TavrelInstaller.exe",
    "/download/Tavrel.zip",
    "tavrel",
    "tavrel-installer",
    "tavrel.zip",
};

constexpr ProgramFiles kSiblingProgram = {
    false,
    "/download/Morvil/Morvil.manifest",
    "/download/Morvil/Morvil.exe",
    "/download/Morvil/MorvilInstaller.exe",
    "/download/Morvil/Morvil.zip",
    "morvil",
    "morvil-installer",
    "morvil.zip",
};

// The manifest names a file by the last part of its site path.
std::string last_part(std::string_view path) {
  auto slash = path.rfind('/');
  // "/download/Morvil/Morvil.exe" gives "Morvil.exe"; a path without a slash is returned whole.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

const ProgramFiles& files_for(std::string_view program_name) {
  // Compares the characters, case included, so "Tavrel" selects the sibling program. Both tables
  // are static constants, and the returned reference stays valid for the whole run.
  return program_name == kMainProgram.program_name ? kMainProgram : kSiblingProgram;
}

std::optional<PlannedDownload> download_for(const ProgramFiles& files, int download_mode) {
  const char* site_path = nullptr;
  const char* local_name = nullptr;
  switch (download_mode) {
    case kNewProgramFile:
      site_path = files.program_path;
      local_name = files.program_name;
      break;
    case kInstaller:
      site_path = files.installer_path;
      local_name = files.installer_name;
      break;
    case kFullArchive:
      site_path = files.archive_path;
      local_name = files.archive_name;
      break;
    default:
      // Leaving here keeps the null site_path away from last_part, which could not take it.
      return std::nullopt;
  }
  // For the main program's installer this gives "/download/TavrelInstaller.exe",
  // "tavrel-installer" and "TavrelInstaller.exe".
  return PlannedDownload{site_path, local_name, last_part(site_path)};
}

}  // namespace brenvox::gavrotti
