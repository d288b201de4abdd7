// Embedded files written into a folder (see shipped_files.h).
#include "platform/os/shipped_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace brenvox::os {

// Stops at the first failure; files written before it stay, and a later call skips them because
// they exist.
bool install_shipped_files(const std::string& folder, std::span<const ShippedFile> files, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) {
    *error = folder + ": " + code.message();
    return false;
  }
  for (const ShippedFile& file : files) {
    const fs::path path = fs::path(folder) / file.file_name;
    if (fs::exists(path, code)) continue;
    std::ofstream out(path, std::ios::binary);
    // Leaves out the closing NUL: a size of 6 writes 5 bytes. size must be at least 1.
    out.write(reinterpret_cast<const char*>(file.bytes), std::streamsize(file.size - 1));
    // A failed open or write leaves the stream in a failed state, so this one test catches both.
    if (!out.flush()) {
      *error = path.string() + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace brenvox::os
