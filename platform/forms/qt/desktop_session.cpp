// Looks for a desktop the way Qt would connect to it, without Qt.
#include "platform/forms/qt/desktop_session.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brenvox::forms {
namespace {

// An empty variable counts as unset.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool x_display_answers(const char* display) {
  // xcb_connect returns an object even on failure, never null, so the error is asked of it and it
  // is disconnected either way.
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

bool wayland_socket_exists(const char* display) {
  std::filesystem::path socket(display);
  // A bare name such as wayland-0 is looked up in XDG_RUNTIME_DIR; an absolute path is used as it
  // is.
  if (socket.is_relative()) {
    const char* runtime = variable("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    socket = std::filesystem::path(runtime) / socket;
  }
  // With an error code, a failed lookup gives false instead of throwing.
  std::error_code error;
  return std::filesystem::is_socket(socket, error);
}

}  // namespace

bool desktop_reachable() {
  if (variable("QT_QPA_PLATFORM")) return true;
  if (const char* display = variable("DISPLAY"); display && x_display_answers(display)) return true;
  if (const char* display = variable("WAYLAND_DISPLAY"); display && wayland_socket_exists(display)) return true;
  return false;
}

}  // namespace brenvox::forms
