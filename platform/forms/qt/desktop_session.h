// Whether a desktop answers here, asked before Qt starts: Qt ends the
// process when the display it is pointed at does not answer.
#pragma once

namespace brenvox::forms {

// True when QT_QPA_PLATFORM names a platform, the X display of DISPLAY
// accepts a connection, or the socket of WAYLAND_DISPLAY exists.
bool desktop_reachable();

}  // namespace brenvox::forms
