#include "platform/forms/qt/window_boxes.h"

#include <QGuiApplication>
#include <QWindow>

namespace brenvox::forms {

namespace {
// Qt's own window-type bit for _NET_WM_WINDOW_TYPE_TOOLBAR, read from this
// property when the flags are applied; listed before the dialog type, so a
// manager that knows it takes it.
constexpr int kToolbarWindowType = 0x8;
constexpr const char* kWindowTypeProperty = "_q_xcb_wm_window_type";
}  // namespace

void offer_close_box_only(QWidget& window) {
  Qt::WindowFlags flags = window.windowFlags();
  flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (flags != window.windowFlags()) window.setWindowFlags(flags);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  window.winId();
  QWindow* handle = window.windowHandle();
  if (!handle || handle->property(kWindowTypeProperty).toInt() == kToolbarWindowType) return;
  handle->setProperty(kWindowTypeProperty, kToolbarWindowType);
  // Flags applied anew make the platform read the type; the same flags
  // again would be taken as no change.
  const Qt::WindowFlags applied = handle->flags();
  handle->setFlags(applied ^ Qt::BypassGraphicsProxyWidget);
  handle->setFlags(applied);
}

}  // namespace brenvox::forms
