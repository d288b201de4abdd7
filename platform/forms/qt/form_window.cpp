#include "platform/forms/qt/form_window.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/forms/application.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_menus.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/window_boxes.h"

namespace brenvox::forms {

namespace {

QRect to_pixels(const Rect& twips) {
  return QRect(twips_to_pixels(twips.left), twips_to_pixels(twips.top), twips_to_pixels(twips.width),
               twips_to_pixels(twips.height));
}

// Paints a form's background colour and its canvas.
class Surface : public QWidget {
 public:
  explicit Surface(Form& form) : form_(form) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), to_qcolor(form_.back_color()));
    paint_canvas(painter, form_.canvas());
  }

 private:
  Form& form_;
};

// The main window's area of children. Ctrl+Tab and Ctrl+Shift+Tab are the
// program's keys, which switch the model's active child as Ctrl+F6 does;
// the area would take them first, from every widget of the program.
class ChildArea : public QMdiArea {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return QAbstractScrollArea::eventFilter(object, event);
    }
    return QMdiArea::eventFilter(object, event);
  }
};

bool has_visible_items(MenuItem& menu) {
  for (const auto& item : menu.items()) {
    if (item->visible() && !item->separator()) return true;
  }
  return false;
}

// Docked picture boxes stand above and below the children of a main window.
void add_docked(Form& form, Dock dock, QVBoxLayout& layout, const std::map<const Control*, std::unique_ptr<ControlView>>& views) {
  for (const auto& control : form.controls()) {
    auto* box = dynamic_cast<PictureBox*>(control.get());
    if (!box || box->dock() != dock) continue;
    if (auto it = views.find(box); it != views.end()) layout.addWidget(it->second->widget());
  }
}

}  // namespace

FormWindow::FormWindow(QtBackend& backend, Form& form, FormWindow* main, QWidget* owner)
    : backend_(backend), form_(form) {
  surface_ = new Surface(form);
  QWidget* controls_parent = surface_;
  if (form.kind() == FormKind::mdi_main) {
    frame_ = new QMainWindow;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdi_area_ = new ChildArea;
    delete surface_;
    surface_ = central;
    controls_parent = central;
    frame_->setCentralWidget(central);
    top_ = frame_;
  } else if (form.kind() == FormKind::mdi_child && main && main->mdi_area()) {
    // A child smaller than its controls' extent scrolls instead of cutting them.
    scroller_ = new QScrollArea;
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(surface_);
    sub_window_ = main->mdi_area()->addSubWindow(scroller_);
    sub_window_->setAttribute(Qt::WA_DeleteOnClose, false);
    top_ = sub_window_;
  } else if (has_visible_items(form.menu())) {
    frame_ = new QMainWindow;
    frame_->setCentralWidget(surface_);
    top_ = frame_;
  } else {
    top_ = surface_;
  }
  surface_->installEventFilter(this);
  top_->installEventFilter(this);
  for (const auto& control : form.controls()) {
    if (control->kind() == ControlKind::timer) continue;
    QWidget* parent = controls_parent;
    if (Control* container = control->container()) {
      if (ControlView* holder = view_of(*container)) parent = holder->widget();
    }
    make_view(*control, parent);
  }
  if (mdi_area_) {
    auto* layout = static_cast<QVBoxLayout*>(surface_->layout());
    add_docked(form, Dock::top, *layout, views_);
    layout->addWidget(mdi_area_, 1);
    add_docked(form, Dock::bottom, *layout, views_);
  }
  // A child takes the place its form states in the main window's area, as
  // the first window does; the area would otherwise put a later one in the
  // free space below the others, partly out of sight.
  if (sub_window_) {
    sub_window_->setGeometry(within_area(to_pixels(form.bounds())));
  } else {
    top_->resize(to_pixels(form.bounds()).size());
  }
  placed_ = form.bounds();
  if (form.centered() && form.kind() != FormKind::mdi_child) {
    // An owner inside the main window (an MDI child) has its place in the
    // main window's coordinates, not the screen's.
    const QRect area = !owner || !owner->isVisible() ? QApplication::primaryScreen()->availableGeometry()
                       : owner->isWindow()          ? owner->frameGeometry()
                                                    : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    // A window wider or taller than its owner stays on the screen.
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QPoint at = area.center() - QPoint(top_->width() / 2, top_->height() / 2);
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - top_->width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - top_->height())));
    top_->move(at);
  }
}

FormWindow::~FormWindow() {
  if (sub_window_) {
    sub_window_->mdiArea()->removeSubWindow(sub_window_);
    sub_window_->deleteLater();
  } else {
    // The form may be freed before the deferred delete: a hidden window
    // paints nothing meanwhile.
    top_->hide();
    top_->deleteLater();
  }
  views_.clear();
  form_.observer = nullptr;
}

ControlView* FormWindow::view_of(const Control& control) const {
  auto it = views_.find(&control);
  return it == views_.end() ? nullptr : it->second.get();
}

void FormWindow::make_view(Control& control, QWidget* parent) {
  std::unique_ptr<ControlView> view = backend_.views().make(control, parent, backend_);
  if (!view) return;
  for (QWidget* watched : {view->widget(), view->mouse_surface()}) {
    watched->installEventFilter(this);
    by_widget_[watched] = view.get();
  }
  views_[&control] = std::move(view);
}

void FormWindow::sync_state() {
  form_.observer = [this] { backend_.schedule_flush(); };
  top_->setWindowTitle(to_qstring(form_.caption()));
  Qt::WindowFlags flags = top_->windowFlags();
  const bool maximized = form_.window_state() == WindowState::maximized;
  if (form_.kind() == FormKind::top_level) {
    flags |= Qt::Window;
    flags.setFlag(Qt::WindowStaysOnTopHint, form_.topmost());
    // A tool window is what window managers leave out of the task bar.
    if (!form_.show_in_taskbar()) flags |= Qt::Tool;
    const BorderStyle border = form_.border();
    if (border == BorderStyle::fixed_single || border == BorderStyle::fixed_dialog ||
        border == BorderStyle::fixed_tool_window) {
      // Only the boxes the form asks for: window managers add every box to
      // a window that names none.
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      flags.setFlag(Qt::WindowMinimizeButtonHint, form_.min_button());
      flags.setFlag(Qt::WindowMaximizeButtonHint, form_.max_button());
    }
    // A dialog's size stays as designed.
    if (border == BorderStyle::fixed_dialog) top_->setFixedSize(to_pixels(form_.bounds()).size());
    if (form_.border() == BorderStyle::thin || !form_.control_box()) flags |= Qt::FramelessWindowHint;
    top_->setAttribute(Qt::WA_ShowWithoutActivating, form_.name() == "frmToolTip");
  } else if (form_.kind() == FormKind::mdi_child && !form_.control_box()) {
    // Maximized without a control box, a child has no title band: its
    // caption goes to the main window's title.
    flags = Qt::SubWindow | (maximized ? Qt::FramelessWindowHint : Qt::CustomizeWindowHint);
  } else if (form_.kind() == FormKind::mdi_main) {
    // Without the customize hint window managers draw every box anyway.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMinimizeButtonHint, form_.min_button());
    flags.setFlag(Qt::WindowMaximizeButtonHint, form_.max_button());
  }
  if (flags != top_->windowFlags()) top_->setWindowFlags(flags);
  if (form_.kind() == FormKind::top_level && !(flags & Qt::FramelessWindowHint) &&
      (flags & Qt::CustomizeWindowHint) && !form_.min_button() && !form_.max_button()) {
    offer_close_box_only(*top_);
  }
  if (form_.kind() == FormKind::mdi_main && !form_.sizable() && form_.bounds().width > 0) {
    top_->setFixedSize(to_pixels(form_.bounds()).size());
  }
  if (sub_window_ && form_.bounds() != placed_) {
    placed_ = form_.bounds();
    sub_window_->setGeometry(within_area(to_pixels(placed_)));
  } else if (sub_window_ && !sub_window_->isMaximized() && within_area(sub_window_->geometry()) != sub_window_->geometry()) {
    // Placed before the main window's area had its size.
    sub_window_->setGeometry(within_area(sub_window_->geometry()));
  }
  if (form_.kind() == FormKind::top_level && form_.bounds().width > 0 && !form_.centered()) {
    top_->setGeometry(to_pixels(form_.bounds()));
  }
  // The model's place is the main window's place before it first shows
  // (then maximized or not) and whenever it is neither.
  if (form_.kind() == FormKind::mdi_main && (form_.window_state() == WindowState::normal || !top_->isVisible()) &&
      !form_.centered() && top_->geometry() != to_pixels(form_.bounds())) {
    top_->setGeometry(to_pixels(form_.bounds()));
  }
  if (form_.visible() && form_.loaded()) {
    if (maximized && form_.kind() != FormKind::top_level) {
      top_->showMaximized();
    } else {
      top_->show();
    }
  } else {
    top_->hide();
  }
}

void FormWindow::sync_menu_bar() {
  if (!frame_) return;
  QString shown;
  for (const auto& item : form_.menu().items()) {
    if (item->visible() && !item->separator()) shown += to_qstring(item->caption()) + QChar(0);
  }
  if (shown == menu_shown_) return;
  menu_shown_ = shown;
  // The menu bar: the model's visible top items, each filled as it opens.
  QMenuBar* bar = frame_->menuBar();
  bar->clear();
  for (const auto& item : form_.menu().items()) {
    if (!item->visible() || item->separator()) continue;
    QMenu* menu = bar->addMenu(to_qstring(item->caption()));
    MenuItem* model = item.get();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, model, this] { fill_menu(*menu, *model, backend_); });
  }
  bar->setVisible(!shown.isEmpty());
}

void FormWindow::sync_main_title() {
  if (form_.kind() != FormKind::mdi_main) return;
  QString title = to_qstring(form_.caption());
  const Form* child = backend_.app().active_child();
  if (child && child->visible() && child->window_state() == WindowState::maximized && !child->caption().empty()) {
    title += " - [" + to_qstring(child->caption()) + "]";
  }
  if (top_->windowTitle() != title) top_->setWindowTitle(title);
}

void FormWindow::sync_focus() {
  Application& app = backend_.app();
  if (sub_window_ && app.active_child() == &form_ && form_.visible()) {
    sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
  }
  const bool had_keys = has_keys_;
  has_keys_ = app.keyboard_form() == &form_ && form_.focused();
  if (!has_keys_) return;
  // A window the program gives the keys to becomes the desktop's active
  // one, drawn so; never over a box that waits for an answer, and never
  // taken back from another program later.
  QWidget* window = top_->window();
  const QWidget* modal = QApplication::activeModalWidget();
  if (!had_keys && window->isVisible() && !window->isActiveWindow() && (!modal || modal == window)) {
    window->activateWindow();
  }
  ControlView* view = view_of(*form_.focused());
  if (!view || QApplication::focusWidget() == view->widget()) return;
  // A button takes the focus when pressed but reaches the model only when
  // released, as a click: moving the focus away meanwhile lifts the button
  // and loses the click.
  if (const auto* pressed = qobject_cast<const QAbstractButton*>(QApplication::focusWidget()); pressed && pressed->isDown()) {
    return;
  }
  // Keyboard users see where the focus is: the styles draw focus marks only
  // in windows that had a keyboard focus change.
  top_->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  view->widget()->setFocus(Qt::OtherFocusReason);
}

void FormWindow::sync_extent() {
  if (!scroller_) return;
  QSize extent(0, 0);
  for (const auto& control : form_.controls()) {
    if (control->container() || !control->visible() || control->kind() == ControlKind::timer) continue;
    extent = extent.expandedTo(QSize(twips_to_pixels(control->bounds().right()), twips_to_pixels(control->bounds().bottom())));
  }
  if (surface_->minimumSize() != extent) surface_->setMinimumSize(extent);
}

void FormWindow::sync() {
  if (!state_synced_ || synced_revision_ != form_.revision()) {
    state_synced_ = true;
    synced_revision_ = form_.revision();
    sync_state();
    surface_->update();
  }
  sync_menu_bar();
  for (auto& [control, view] : views_) view->sync_if_changed();
  sync_extent();
  sync_main_title();
  sync_focus();
}

bool FormWindow::route_key(QKeyEvent& event) {
  // A key may close this very window (Ctrl+F4): from here on only the
  // backend, which outlives every window, is touched.
  QtBackend& backend = backend_;
  Application& app = backend.app();
  const int code = virtual_key(event);
  const int shift = shift_mask(event.modifiers(), event.key());
  auto focused_view = [&]() -> std::pair<Control*, ControlView*> {
    Form* form = app.keyboard_form();
    Control* control = form ? form->focused() : nullptr;
    return {control, control ? backend.view_of(*control) : nullptr};
  };
  // The widget's own handling gets the very event the program left alone.
  auto deliver = [&event](ControlView* view) { static_cast<QObject*>(view->widget())->event(&event); };
  if (event.type() == QEvent::KeyRelease) {
    if (code) app.key_up(code, shift);
    if (auto [control, view] = focused_view(); view && view->handles_key(event)) deliver(view);
    backend.after_input();
    return true;
  }
  const int key = code ? app.key_down_events(code, shift) : 0;
  const int character = code && !key ? 0 : typed_character(event);
  // A character with no Windows-1252 code cannot be typed.
  const int given = character > 0 ? app.key_press_events(character) : 0;
  const bool consumed = (code && !key) || character < 0 || (character > 0 && !given);
  // An Alt letter that no mnemonic took types nothing: a field's own
  // editing would insert the letter. Ctrl+Alt stays, since some layouts
  // type characters with it.
  const bool alt_letter = (event.modifiers() & Qt::AltModifier) && !(event.modifiers() & Qt::ControlModifier) &&
                          !event.text().isEmpty() && event.text().at(0).isPrint();
  if (!consumed && !app.ended() && !alt_letter) {
    auto [control, view] = focused_view();
    if (view && key == code && given == character && view->handles_key(event)) {
      deliver(view);
    } else if (control) {
      if (key) control->default_key_down(key, shift);
      if (given) control->default_key_press(given);
    }
  }
  backend.after_input();
  return true;
}

void FormWindow::note_main_geometry() {
  if (!top_->isVisible()) return;  // the model's state stands until the window shows
  const Qt::WindowStates states = top_->windowState();
  const WindowState state = states & Qt::WindowMinimized   ? WindowState::minimized
                            : states & Qt::WindowMaximized ? WindowState::maximized
                                                           : WindowState::normal;
  if (state != form_.window_state()) form_.set_window_state(state);
  if (state == WindowState::minimized) return;
  const QRect at = top_->geometry();
  const Rect bounds{pixels_to_twips(at.x()), pixels_to_twips(at.y()), pixels_to_twips(at.width()),
                    pixels_to_twips(at.height())};
  if (bounds != form_.bounds()) form_.move(bounds);
}

QRect FormWindow::within_area(QRect at) const {
  const QSize room = sub_window_->mdiArea()->viewport()->size();
  if (room.width() < 100 || room.height() < 100) return at;  // the area is not laid out yet
  at.setWidth(std::min(at.width(), room.width()));
  at.setHeight(std::min(at.height(), room.height()));
  at.moveLeft(std::clamp(at.left(), 0, room.width() - at.width()));
  at.moveTop(std::clamp(at.top(), 0, room.height() - at.height()));
  return at;
}

void FormWindow::note_child_size() {
  if (top_->isMinimized()) return;
  const QRect at = top_->geometry();
  if (at == to_pixels(form_.bounds())) return;  // the model's own size, in whole pixels
  const Rect bounds{pixels_to_twips(at.x()), pixels_to_twips(at.y()), pixels_to_twips(at.width()),
                    pixels_to_twips(at.height())};
  placed_ = bounds;
  form_.move(bounds);
}

void FormWindow::resize_docked_boxes() {
  for (const auto& control : form_.controls()) {
    auto* box = dynamic_cast<PictureBox*>(control.get());
    if (!box || box->dock() == Dock::none) continue;
    const Rect b = box->bounds();
    box->move({b.left, b.top, pixels_to_twips(top_->width()), b.height});
    if (box->on_resize) box->on_resize();
  }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return route_key(*static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn: {
      // A label's mnemonic gives its buddy the focus: the model follows.
      auto it = by_widget_.find(watched);
      if (it != by_widget_.end() && static_cast<QFocusEvent*>(event)->reason() == Qt::ShortcutFocusReason) {
        backend_.app().set_focus(it->second->control());
        backend_.after_input();
      }
      return false;
    }
    case QEvent::Close:
      if (watched == top_) {
        event->ignore();
        QtBackend& backend = backend_;  // the close may end this window
        backend.app().close_box(form_);
        backend.after_input();
        return true;
      }
      return false;
    case QEvent::Resize:
      if (watched == top_ && form_.kind() == FormKind::mdi_main) {
        note_main_geometry();
        resize_docked_boxes();
        backend_.after_input();
      } else if (watched == top_ && sub_window_) {
        note_child_size();
        backend_.after_input();
      }
      return false;
    case QEvent::Move:
    case QEvent::WindowStateChange:
      if (watched == top_ && form_.kind() == FormKind::mdi_main) {
        note_main_geometry();
        backend_.after_input();
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto it = by_widget_.find(watched);
      if (it != by_widget_.end()) {
        if (watched != it->second->mouse_surface()) return false;
        return it->second->mouse(*mouse);
      }
      if (watched == surface_ && event->type() == QEvent::MouseMove) {
        const QPoint at = mouse->position().toPoint();
        backend_.app().mouse_move_on_form(form_, mouse_button(mouse->buttons()), 0, pixels_to_twips(at.x()),
                                          pixels_to_twips(at.y()));
        backend_.after_input();
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace brenvox::forms
