// Installing the session scripts: each installed file opens with a stamp
// line naming the program version that wrote it, which is what "older"
// and "newer" compare.
#include "app/database/session_scripts.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/database/program_version.h"
#include "platform/os/dirs.h"

namespace tavrel::session {
namespace {

namespace fs = std::filesystem;

// The engine's scripts folder below its system folder.
constexpr const char* kScriptsFolder = "QUORVANT-SETUP/SCRIPTS";
constexpr const char* kStampBegin = "/* Installed by tavrel ";
constexpr const char* kStampEnd = ". */\n";

using Version = std::array<int, 3>;

// The version in a stamp line; {0, 0, 0} for a file without one, which is
// older than any version.
Version stamped_version(const std::string& first_line) {
  Version v{0, 0, 0};
  const std::string begin = kStampBegin;
  if (first_line.compare(0, begin.size(), begin) != 0) return v;
  if (std::sscanf(first_line.c_str() + begin.size(), "%d.%d.%d", &v[0], &v[1], &v[2]) != 3) return {0, 0, 0};
  return v;
}

Version this_version() { return stamped_version(kStampBegin + std::string(program_version())); }

bool install_one(const fs::path& folder, const char* name, std::string_view text, std::string* error) {
  const fs::path path = folder / name;
  std::ifstream installed(path);
  if (installed) {
    std::string first_line;
    std::getline(installed, first_line);
    if (stamped_version(first_line) >= this_version()) return true;
  }
  // A session that starts meanwhile reads the old file or the new one, never half of one.
  const fs::path part = folder / (std::string(name) + ".new");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << kStampBegin << program_version() << kStampEnd << text;
    if (!out.flush()) return *error = "cannot write " + part.string(), false;
  }
  std::error_code ec;
  fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, ec);
  fs::rename(part, path, ec);
  if (ec) return *error = "cannot replace " + path.string() + ": " + ec.message(), false;
  return true;
}

}  // namespace

bool install_session_scripts(std::string* error) {
  std::string system;
  if (brenvox::os::system_dir(&system) != brenvox::os::kOk) return *error = "no system folder for the engine", false;
  const fs::path folder = fs::path(system) / kScriptsFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The engine's folders are their owner's alone.
  for (fs::path p = folder; !ec && p != fs::path(system); p = p.parent_path()) chmod(p.c_str(), 0700);
  if (ec) return *error = "cannot make " + folder.string() + ": " + ec.message(), false;
  return install_one(folder, "initialize.dal", initialize_script(), error) &&
         install_one(folder, "startup.dal", startup_script(), error);
}

}  // namespace tavrel::session
