/*
 * Keeps one FormWindow for each loaded form and carries changes between the form models and Qt's
 * event loop. Input and timer ticks end in after_input(), which lets the application finish its
 * pending work and then schedules a flush that syncs the windows with their models. Model changes
 * reach the same flush through schedule_flush(), so a burst of them costs one redraw. A modal form
 * runs a nested event loop, which form_state_changed() or quit() ends. The application knows the
 * backend only between its constructor and destructor.
 */
#include "platform/forms/qt/qt_backend.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QTranslator>
#include <QWindow>
#include <chrono>

#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/form_window.h"
#include "platform/forms/qt/qt_menus.h"
#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

namespace {
// How often due timers are looked for, in milliseconds.
constexpr int kTimerResolutionMs = 20;
// How long a repaint waits for the desktop to put a new window on the screen.
constexpr std::chrono::milliseconds kExposeLimit{500};

Rgb to_rgb(const QColor& c) { return Rgb{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }

}  // namespace

int QtTextMetrics::text_width(std::string_view text, const Font& font) const {
  return QFontMetrics(to_qfont(font)).horizontalAdvance(to_qstring(text));
}

int QtTextMetrics::text_height(const Font& font) const { return QFontMetrics(to_qfont(font)).height(); }

QtBackend::QtBackend(Application& app) : app_(app) {
  add_standard_views(views_);
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  translator_ = std::make_unique<QTranslator>();
  // When Qt's translation file cannot be loaded, its standard texts stay untranslated and the
  // backend works on.
  if (translator_->load(QLocale(QLocale::Italian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator_.get());
  }
  app_.set_backend(this);
  // Every tick also goes through after_input(), so that what a timer handler posts or changes is
  // carried out and drawn without waiting for a person's input.
  QObject::connect(&ticker_, &QTimer::timeout, this, [this] {
    app_.tick_timers();
    after_input();
  });
  ticker_.start(kTimerResolutionMs);
}

QtBackend::~QtBackend() {
  // The ticker stops first, so that no timer handler can run while the windows are being taken
  // down.
  ticker_.stop();
  windows_.clear();
  // The windows' widgets go now, while the models they show still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (wait_cursor_shown_) QApplication::restoreOverrideCursor();
  QCoreApplication::removeTranslator(translator_.get());
  app_.set_backend(nullptr);
}

// Work posted before the loop starts runs here. The check of ended() matters because
// QApplication::exit() has no effect before exec(): a program that ended during after_input()
// would otherwise sit in a loop nobody stops.
int QtBackend::run() {
  after_input();
  if (app_.ended()) return 0;
  return QApplication::exec();
}

QWidget* QtBackend::window_of(const Form& form) const {
  auto it = windows_.find(&form);
  return it == windows_.end() ? nullptr : it->second->top();
}

ControlView* QtBackend::view_of(const Control& control) const {
  auto it = windows_.find(&control.form());
  return it == windows_.end() ? nullptr : it->second->view_of(control);
}

QWidget* QtBackend::widget_of(const Control& control) const {
  ControlView* view = view_of(control);
  return view ? view->widget() : nullptr;
}

FormWindow* QtBackend::main_window() const {
  Form* main = app_.main_window();
  if (!main) return nullptr;
  auto it = windows_.find(main);
  return it == windows_.end() ? nullptr : it->second.get();
}

void QtBackend::form_state_changed(Form& form) {
  auto it = windows_.find(&form);
  if (form.state() == FormState::unloaded) {
    if (it != windows_.end()) windows_.erase(it);
  } else if (form.loaded() && it == windows_.end()) {
    // A centred window is centred on the window that had the keyboard.
    Form* owner = app_.keyboard_form();
    auto& window = windows_[&form];
    window = std::make_unique<FormWindow>(*this, form, main_window(), owner ? window_of(*owner) : nullptr);
    // The sync comes only after the window is filed in windows_, because view_of() and widget_of()
    // find controls through that map.
    window->sync();
  }
  // quit() only marks the loop; run_modal() goes on once control is back in it. With nested modal
  // forms, an outer one that closes first returns only after the inner loop has ended.
  for (auto& [modal_form, loop] : modal_loops_) {
    if (modal_form == &form && (!form.visible() || !form.loaded())) loop->quit();
  }
  schedule_flush();
}

void QtBackend::schedule_flush() {
  // At most one timer is pending, and its zero delay lets the current handler finish first: five
  // changes in one handler give one flush.
  if (flush_scheduled_) return;
  flush_scheduled_ = true;
  QTimer::singleShot(0, this, [this] { flush(); });
}

void QtBackend::flush() {
  // Cleared before the windows sync, so that a model change made during a sync schedules another
  // flush instead of being dropped.
  flush_scheduled_ = false;
  for (auto& [form, window] : windows_) window->sync();
  sync_wait_cursor();
}

void QtBackend::sync_wait_cursor() {
  // Qt stacks override cursors, so each set needs exactly one restore. Acting only on a change
  // keeps the two paired; the destructor restores the cursor if it is still set.
  if (app_.wait_cursor() == wait_cursor_shown_) return;
  wait_cursor_shown_ = app_.wait_cursor();
  if (wait_cursor_shown_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void QtBackend::wake() {
  // The user-interface thread runs its posts after the current handler anyway.
  if (QThread::currentThread() == thread()) return;
  // Called from another thread: the queued call moves the work to the backend's own thread, where
  // the widgets live.
  QMetaObject::invokeMethod(this, [this] { after_input(); }, Qt::QueuedConnection);
}

void QtBackend::refresh() {
  flush();
  // A window just shown is on the screen only once the desktop exposes it;
  // waiting for that lets it paint before the handler goes on working (the
  // splash would stay an empty frame).
  const auto deadline = std::chrono::steady_clock::now() + kExposeLimit;
  auto unexposed = [this] {
    for (auto& [form, window] : windows_) {
      const QWindow* handle = window->top()->windowHandle();
      // A widget without a native window of its own has a null handle and is not waited for. A
      // visible window that the desktop never exposes costs the whole 500 ms limit, and then the
      // refresh goes on.
      if (window->top()->isVisible() && handle && !handle->isExposed()) return true;
    }
    return false;
  };
  while (unexposed() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
  // Paints what changed; a person's input waits until the handler returns.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtBackend::after_input() {
  app_.run_until_idle();
  schedule_flush();
}

void QtBackend::run_modal(Form& form) {
  QEventLoop loop;
  // The entry points to a loop on this stack frame. Modal calls nest strictly, so the pop_back()
  // below removes this call's own entry.
  modal_loops_.push_back({&form, &loop});
  flush();
  if (QWidget* window = window_of(form)) window->setWindowModality(Qt::ApplicationModal);
  // The flush above may already have hidden or unloaded the form. A quit() on a loop that is not
  // running yet is lost, so the state is tested again before exec().
  if (form.visible() && form.loaded() && !app_.ended()) loop.exec();
  modal_loops_.pop_back();
}

void QtBackend::popup_menu(MenuItem& menu) {
  // Counted before exec() blocks, so a menu still waiting for a choice is already included.
  ++popups_shown_;
  QMenu popup;
  fill_menu(popup, menu, *this);
  popup.exec(QCursor::pos());
}

void QtBackend::quit() {
  for (auto& [form, loop] : modal_loops_) loop->quit();
  QApplication::exit(0);
}

SystemColors QtBackend::system_colors() const {
  const QPalette palette = QApplication::palette();
  return {to_rgb(palette.color(QPalette::Button)), to_rgb(palette.color(QPalette::Dark)),
          to_rgb(palette.color(QPalette::Light)), to_rgb(palette.color(QPalette::ButtonText))};
}

Rect QtBackend::screen() const {
  // The whole primary screen, with the space that panels and task bars take; availableGeometry()
  // would leave that out.
  const QRect r = QApplication::primaryScreen()->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

std::pair<int, int> QtBackend::pointer_position() const {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

}  // namespace brenvox::forms
