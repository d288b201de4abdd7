#include "platform/shell/open_document.h"

#include <spawn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace brenvox::shell {
namespace {

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

void DesktopOpener::open_document(const std::string& path) {
  RecordingOpener::open_document(path);
  if (!has_display()) return;
  std::string program = "xdg-open";
  // A name starting with "-" would be read as an option of xdg-open.
  std::string argument = path.starts_with("-") ? "./" + path : path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The child is not waited for: the desktop application may run for long.
  int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) std::fprintf(stderr, "cannot start xdg-open: %s\n", std::strerror(error));
}

}  // namespace brenvox::shell
