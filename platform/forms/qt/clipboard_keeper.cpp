// The clipboard's text served after the windows have gone (see
// clipboard_keeper.h).
#include "platform/forms/qt/clipboard_keeper.h"

#include <xcb/xcb.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

namespace brenvox::forms {
namespace {

using namespace std::chrono_literals;

// A reader may ask again for other forms of the text right after the first.
constexpr auto kAfterRead = 1s;

// The clipboard's text that tells when another program reads it.
class WatchedText : public QMimeData {
 public:
  std::function<void()> on_read;

 protected:
  QVariant retrieveData(const QString& mime_type, QMetaType type) const override {
    if (on_read) on_read();
    return QMimeData::retrieveData(mime_type, type);
  }
};

// Whether the X display has a clipboard manager, which Qt hands the text to
// at the exit. Not on X11: none is known.
bool clipboard_manager_running() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  static constexpr char kName[] = "CLIPBOARD_MANAGER";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  const bool running = owner && owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return running;
}

}  // namespace

bool put_text_on_clipboard(const QString& text) {
  auto* data = new WatchedText;
  data->setText(text);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(data);
  return clipboard->text() == text;
}

void keep_clipboard_until_taken(std::chrono::milliseconds limit) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QPointer<WatchedText> text = dynamic_cast<WatchedText*>(const_cast<QMimeData*>(clipboard->mimeData()));
  if (!text || !clipboard->ownsClipboard() || clipboard_manager_running()) return;
  // The program's work is over: nothing of it stays on the screen.
  for (QWindow* window : QGuiApplication::topLevelWindows()) window->hide();
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(clipboard, &QClipboard::changed, &loop, [&](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) loop.quit();
  });
  text->on_read = [&end] { end.start(kAfterRead); };
  end.start(limit);
  loop.exec();
  if (text) text->on_read = nullptr;
}

}  // namespace brenvox::forms
