// The boxes on a window's frame. Qt asks the window manager for the
// minimize and maximize boxes through the Motif hints, but some window
// managers (openbox among them) read those hints only for the title and the
// border and go by the window's type for the boxes.
#pragma once

#include <QWidget>

namespace brenvox::forms {

// A top-level window that offers the close box only: the flags ask for it,
// and on X11 the window's type comes first as one that window managers give
// neither minimize nor maximize. Such a window is not activated when it maps
// under every manager: the caller activates it once shown.
void offer_close_box_only(QWidget& window);

}  // namespace brenvox::forms
