#include "platform/forms/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/forms/bars.h"
#include "platform/forms/grid.h"
#include "platform/forms/list_box.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_menus.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/text_box.h"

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
  Form& form_;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), to_qcolor(form_.back_color()));
    paint_canvas(painter, form_.canvas());
  }
};

// A picture box: background colour, its picture, then its canvas.
class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(PictureBox& box) : box_(box) { setMouseTracking(true); }
  PictureBox& box_;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), to_qcolor(box_.back_color()));
    if (const auto& picture = box_.picture()) paint_canvas(painter, picture->drawing());
    paint_canvas(painter, box_.canvas());
    if (box_.border()) {
      painter.setPen(Qt::darkGray);
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
};

// The system's virtual-key code of a Qt key, 0 for none.
int virtual_key(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::kA + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::k0 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::kF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return vk::kBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kReturn;
    case Qt::Key_Shift: return vk::kShift;
    case Qt::Key_Control: return vk::kControl;
    case Qt::Key_Alt: return vk::kMenu;
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Space: return vk::kSpace;
    case Qt::Key_PageUp: return vk::kPrior;
    case Qt::Key_PageDown: return vk::kNext;
    case Qt::Key_End: return vk::kEnd;
    case Qt::Key_Home: return vk::kHome;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Delete: return vk::kDelete;
    case Qt::Key_Minus: return vk::kMinus;
    case Qt::Key_Period: return vk::kPeriod;
    case Qt::Key_Less:
    case Qt::Key_Greater: return vk::kOem102;
    default: return 0;
  }
}

int shift_mask(Qt::KeyboardModifiers modifiers, int key) {
  int mask = 0;
  if (modifiers & Qt::ShiftModifier || key == Qt::Key_Backtab) mask |= kShiftMask;
  if (modifiers & Qt::ControlModifier) mask |= kCtrlMask;
  if (modifiers & Qt::AltModifier) mask |= kAltMask;
  return mask;
}

MouseButton mouse_button(Qt::MouseButtons buttons) {
  if (buttons & Qt::LeftButton) return MouseButton::left;
  if (buttons & Qt::RightButton) return MouseButton::right;
  if (buttons & Qt::MiddleButton) return MouseButton::middle;
  return MouseButton::none;
}

Qt::Alignment alignment_of(Alignment a) {
  switch (a) {
    case Alignment::right: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Alignment::left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

FormWindow::FormWindow(QtBackend& backend, Form& form, FormWindow* main) : backend_(backend), form_(form) {
  auto* surface = new Surface(form);
  surface_ = surface;
  surface_->installEventFilter(this);
  if (form.kind() == FormKind::mdi_main) {
    auto* window = new QMainWindow;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdi_area_ = new QMdiArea;
    // Docked picture boxes stand above and below the children.
    for (const auto& control : form.controls()) {
      auto* box = dynamic_cast<PictureBox*>(control.get());
      if (box && box->dock() == Dock::top) layout->addWidget(make_widget(*box, central));
    }
    layout->addWidget(mdi_area_, 1);
    for (const auto& control : form.controls()) {
      auto* box = dynamic_cast<PictureBox*>(control.get());
      if (box && box->dock() == Dock::bottom) layout->addWidget(make_widget(*box, central));
    }
    window->setCentralWidget(central);
    // The menu bar: the menu model's visible top items.
    for (const auto& item : form.menu().items()) {
      if (!item->visible() || item->separator()) continue;
      QMenu* menu = window->menuBar()->addMenu(to_qstring(item->caption()));
      MenuItem* model = item.get();
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, model, &backend] { fill_menu(*menu, *model, backend); });
    }
    delete surface_;
    surface_ = central;
    top_ = window;
  } else if (form.kind() == FormKind::mdi_child && main && main->mdi_area()) {
    sub_window_ = main->mdi_area()->addSubWindow(surface_);
    sub_window_->setAttribute(Qt::WA_DeleteOnClose, false);
    top_ = sub_window_;
  } else {
    top_ = surface_;
  }
  top_->installEventFilter(this);
  for (const auto& control : form.controls()) {
    if (widgets_.count(control.get()) || control->kind() == ControlKind::timer) continue;
    QWidget* parent = surface_;
    if (Control* container = control->container(); container && widgets_.count(container)) {
      parent = widgets_[container];
    }
    make_widget(*control, parent);
  }
  top_->resize(to_pixels(form.bounds()).size());
  if (form.centered() && form.kind() != FormKind::mdi_child) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    top_->move(screen.center() - QPoint(top_->width() / 2, top_->height() / 2));
  }
  sync();
}

FormWindow::~FormWindow() {
  if (sub_window_) {
    sub_window_->mdiArea()->removeSubWindow(sub_window_);
    sub_window_->deleteLater();
  } else {
    top_->deleteLater();
  }
  for (auto& [control, widget] : widgets_) control->observer = nullptr;
  form_.observer = nullptr;
}

QWidget* FormWindow::make_widget(Control& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind()) {
    case ControlKind::label: widget = new QLabel(parent); break;
    case ControlKind::text_box: widget = new QLineEdit(parent); break;
    case ControlKind::command_button: widget = new QPushButton(parent); break;
    case ControlKind::list_box: {
      auto* list = new QListWidget(parent);
      list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
      list->viewport()->installEventFilter(this);
      controls_[list->viewport()] = &control;
      widget = list;
      break;
    }
    case ControlKind::picture_box: widget = new PictureWidget(static_cast<PictureBox&>(control)); break;
    case ControlKind::frame: widget = new QGroupBox(parent); break;
    case ControlKind::scroll_bar: {
      auto* bar = new QScrollBar(Qt::Vertical, parent);
      auto* model = static_cast<ScrollBar*>(&control);
      QObject::connect(bar, &QScrollBar::valueChanged, this, [this, model](int value) {
        if (value == model->value()) return;
        model->set_value(value);
        if (model->on_scroll) model->on_scroll();
        backend_.after_input();
      });
      widget = bar;
      break;
    }
    case ControlKind::grid: widget = new QTableWidget(parent); break;
    case ControlKind::toolbar: widget = new QToolBar(parent); break;
    case ControlKind::status_bar: widget = new QLabel(parent); break;
    case ControlKind::shape:
    case ControlKind::timer: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::Box);
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = frame;
      break;
    }
  }
  if (!widget->parent()) widget->setParent(parent);
  widget->setMouseTracking(true);
  widget->installEventFilter(this);
  widgets_[&control] = widget;
  controls_[widget] = &control;
  control.observer = [this] { backend_.schedule_flush(); };
  return widget;
}

void FormWindow::sync_state() {
  form_.observer = [this] { backend_.schedule_flush(); };
  top_->setWindowTitle(to_qstring(form_.caption()));
  Qt::WindowFlags flags = top_->windowFlags();
  if (form_.kind() == FormKind::top_level) {
    flags |= Qt::Window;
    flags.setFlag(Qt::WindowStaysOnTopHint, form_.topmost());
    // A tool window is what window managers leave out of the task bar.
    if (!form_.show_in_taskbar()) flags |= Qt::Tool;
    if (form_.border() == BorderStyle::fixed_dialog) {
      // Only the boxes the form asks for; the size stays as designed.
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      flags.setFlag(Qt::WindowMinimizeButtonHint, form_.min_button());
      flags.setFlag(Qt::WindowMaximizeButtonHint, form_.max_button());
      top_->setFixedSize(to_pixels(form_.bounds()).size());
    }
    if (form_.border() == BorderStyle::thin || !form_.control_box()) flags |= Qt::FramelessWindowHint;
    top_->setAttribute(Qt::WA_ShowWithoutActivating, form_.name() == "frmToolTip");
  } else if (form_.kind() == FormKind::mdi_child && !form_.control_box()) {
    flags = Qt::SubWindow | Qt::CustomizeWindowHint;
  } else if (form_.kind() == FormKind::mdi_main) {
    flags.setFlag(Qt::WindowMaximizeButtonHint, form_.max_button());
  }
  if (flags != top_->windowFlags()) top_->setWindowFlags(flags);
  if (form_.kind() == FormKind::top_level && form_.bounds().width > 0 && !form_.centered()) {
    top_->setGeometry(to_pixels(form_.bounds()));
  }
  if (form_.visible() && form_.loaded()) {
    if (form_.window_state() == WindowState::maximized && form_.kind() == FormKind::mdi_child) {
      top_->showMaximized();
    } else {
      top_->show();
    }
  } else {
    top_->hide();
  }
}

void FormWindow::sync() {
  sync_state();
  for (auto& [control, widget] : widgets_) sync_control(*control, widget);
  surface_->update();
  Application& app = backend_.app();
  if (sub_window_ && app.active_child() == &form_ && form_.visible()) {
    sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
  }
  if (app.keyboard_form() == &form_ && form_.focused()) {
    auto it = widgets_.find(form_.focused());
    if (it != widgets_.end() && QApplication::focusWidget() != it->second) it->second->setFocus();
  }
}

void FormWindow::sync_control(Control& control, QWidget* widget) {
  const bool docked = control.kind() == ControlKind::picture_box &&
                      static_cast<PictureBox&>(control).dock() != Dock::none;
  widget->setVisible(control.visible());
  widget->setEnabled(control.enabled());
  widget->setToolTip(to_qstring(control.tooltip()));
  widget->setFont(to_qfont(control.font()));
  widget->setCursor(control.pointer() == MousePointer::hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const QRect box = to_pixels(control.bounds());
  if (docked) {
    widget->setFixedHeight(box.height());
  } else {
    widget->setGeometry(box);
  }
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, to_qcolor(control.fore_color()));
  switch (control.kind()) {
    case ControlKind::label: {
      auto& label = static_cast<Label&>(control);
      auto* q = static_cast<QLabel*>(widget);
      q->setText(to_qstring(label.caption()));
      q->setAlignment(alignment_of(label.alignment()));
      q->setFrameShape(label.border() ? QFrame::Box : QFrame::NoFrame);
      q->setWordWrap(true);
      q->setAutoFillBackground(!label.transparent());
      palette.setColor(QPalette::Window, to_qcolor(label.back_color()));
      q->setPalette(palette);
      break;
    }
    case ControlKind::text_box: {
      auto& text = static_cast<TextBox&>(control);
      auto* q = static_cast<QLineEdit*>(widget);
      const QString shown = to_qstring(text.display_text());
      const QSignalBlocker block(q);
      if (q->text() != shown) q->setText(shown);
      q->setReadOnly(text.locked());
      if (text.sel_length() > 0) {
        q->setSelection(text.sel_start(), text.sel_length());
      } else {
        q->setCursorPosition(text.sel_start());
      }
      break;
    }
    case ControlKind::command_button: {
      auto& button = static_cast<CommandButton&>(control);
      static_cast<QPushButton*>(widget)->setText(to_qstring(button.caption()));
      break;
    }
    case ControlKind::list_box: {
      auto& list = static_cast<ListBox&>(control);
      auto* q = static_cast<QListWidget*>(widget);
      const QSignalBlocker block(q);
      auto shown = list_revisions_.find(&control);
      if (shown == list_revisions_.end() || shown->second != list.items_revision()) {
        list_revisions_[&control] = list.items_revision();
        q->clear();
        QStringList items;
        for (int i = 0; i < list.list_count(); ++i) items << to_qstring(list.list(i));
        q->addItems(items);
      }
      q->setCurrentRow(list.list_index());
      q->verticalScrollBar()->setValue(list.top_index());
      break;
    }
    case ControlKind::picture_box:
      widget->update();
      break;
    case ControlKind::frame:
      static_cast<QGroupBox*>(widget)->setTitle(to_qstring(static_cast<Frame&>(control).caption()));
      break;
    case ControlKind::scroll_bar: {
      auto& bar = static_cast<ScrollBar&>(control);
      auto* q = static_cast<QScrollBar*>(widget);
      const QSignalBlocker block(q);
      q->setRange(bar.min(), bar.max());
      q->setSingleStep(bar.small_change());
      q->setPageStep(bar.large_change());
      q->setValue(bar.value());
      break;
    }
    case ControlKind::grid: {
      auto& grid = static_cast<Grid&>(control);
      auto* q = static_cast<QTableWidget*>(widget);
      q->setRowCount(grid.rows());
      q->setColumnCount(grid.cols());
      for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c) {
          auto* item = q->item(r, c);
          if (!item) q->setItem(r, c, item = new QTableWidgetItem);
          item->setText(to_qstring(grid.cell(r, c)));
          item->setTextAlignment(alignment_of(grid.col_alignment(c)));
        }
      }
      for (int c = 0; c < grid.cols(); ++c) q->setColumnWidth(c, twips_to_pixels(grid.col_width(c)));
      break;
    }
    case ControlKind::toolbar: {
      auto& bar = static_cast<Toolbar&>(control);
      auto* q = static_cast<QToolBar*>(widget);
      q->clear();
      for (int i = 1; i <= bar.count(); ++i) {
        const ToolButton& b = bar.button(i);
        if (b.separator) {
          q->addSeparator();
          continue;
        }
        QAction* action = q->addAction(to_qstring(b.key));
        action->setToolTip(to_qstring(b.tooltip));
        action->setEnabled(b.enabled);
        action->setVisible(b.visible);
        QObject::connect(action, &QAction::triggered, this, [this, &bar, i] {
          bar.click_button(i);
          backend_.after_input();
        });
      }
      break;
    }
    case ControlKind::status_bar: {
      auto& bar = static_cast<StatusBar&>(control);
      QString text;
      for (int i = 1; i <= bar.panel_count(); ++i) text += (i > 1 ? "  |  " : "") + to_qstring(bar.panel(i));
      static_cast<QLabel*>(widget)->setText(text);
      break;
    }
    case ControlKind::shape:
    case ControlKind::timer:
      widget->setStyleSheet(QString("border: %1px solid %2")
                                .arg(static_cast<Shape&>(control).border_width())
                                .arg(to_qcolor(control.fore_color()).name()));
      break;
  }
}

bool FormWindow::route_key(QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  Application& app = backend_.app();
  const int code = virtual_key(key->key());
  const int shift = shift_mask(key->modifiers(), key->key());
  if (event->type() == QEvent::KeyRelease) {
    if (code) app.key_up(code, shift);
    backend_.after_input();
    return true;
  }
  bool character_follows = code ? app.key_down(code, shift) : true;
  if (character_follows && !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
      key->key() != Qt::Key_Backtab) {
    const int character = cp1252_code(key->text().toUcs4().value(0));
    // A character with no Windows-1252 code cannot be typed.
    if (character > 0) app.key_press(character);
  }
  backend_.after_input();
  return true;
}

bool FormWindow::route_mouse(Control& control, QWidget* widget, QEvent* event) {
  Application& app = backend_.app();
  auto* mouse = static_cast<QMouseEvent*>(event);
  const MouseButton button = mouse_button(event->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button());
  const int shift = shift_mask(mouse->modifiers(), 0);
  const QPoint at = mouse->position().toPoint();
  switch (control.kind()) {
    case ControlKind::picture_box: {
      // Picture boxes work in pixels.
      if (event->type() == QEvent::MouseButtonPress) app.mouse_down(control, button, shift, at.x(), at.y());
      if (event->type() == QEvent::MouseMove) app.mouse_move(control, button, shift, at.x(), at.y());
      if (event->type() == QEvent::MouseButtonRelease) {
        app.mouse_up(control, button, shift, at.x(), at.y());
        if (button == MouseButton::left && widget->rect().contains(at)) control.person_click(at.x(), at.y());
      }
      backend_.after_input();
      return true;
    }
    case ControlKind::list_box: {
      auto* list = static_cast<QListWidget*>(widget);
      const int row = list->indexAt(at).row();
      const int top = static_cast<ListBox&>(control).top_index();
      const int y = row < 0 ? -1 : (row - top) * kListItemHeight + 1;
      if (event->type() == QEvent::MouseButtonPress) app.click(control, button, 0, y);
      if (event->type() == QEvent::MouseButtonDblClick) app.double_click(control, 0, y);
      if (event->type() == QEvent::MouseMove) app.mouse_move(control, button, shift, 0, y);
      backend_.after_input();
      return event->type() != QEvent::MouseMove;
    }
    case ControlKind::text_box: {
      if (event->type() == QEvent::MouseButtonPress) {
        app.click(control, button, at.x(), at.y());
        backend_.after_input();
        return false;  // the line edit places its caret
      }
      if (event->type() == QEvent::MouseButtonRelease) {
        auto* edit = static_cast<QLineEdit*>(widget);
        auto& text = static_cast<TextBox&>(control);
        if (edit->hasSelectedText()) {
          text.set_sel_start(edit->selectionStart());
          text.set_sel_length(int(edit->selectedText().size()));
        } else {
          text.set_sel_start(edit->cursorPosition());
        }
      }
      return false;
    }
    default:
      if (event->type() == QEvent::MouseButtonRelease && widget->rect().contains(at)) {
        app.click(control, button, at.x(), at.y());
      } else if (event->type() == QEvent::MouseMove) {
        app.mouse_move(control, button, shift, at.x(), at.y());
      }
      backend_.after_input();
      return event->type() != QEvent::MouseMove;
  }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return route_key(event);
    case QEvent::Close:
      if (watched == top_) {
        event->ignore();
        backend_.app().close_box(form_);
        backend_.after_input();
        return true;
      }
      return false;
    case QEvent::Resize:
      if (watched == top_ && form_.kind() == FormKind::mdi_main) {
        // Docked boxes take the window's width.
        for (auto& [control, widget] : widgets_) {
          auto* box = dynamic_cast<PictureBox*>(control);
          if (!box || box->dock() == Dock::none) continue;
          const Rect b = box->bounds();
          box->move({b.left, b.top, pixels_to_twips(top_->width()), b.height});
          if (box->on_resize) box->on_resize();
        }
        backend_.after_input();
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto it = controls_.find(watched);
      if (it != controls_.end()) {
        QWidget* widget = widgets_[it->second];
        return route_mouse(*it->second, widget, event);
      }
      if (watched == surface_ && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        backend_.app().mouse_move_on_form(form_, mouse_button(mouse->buttons()), 0,
                                          pixels_to_twips(at.x()), pixels_to_twips(at.y()));
        backend_.after_input();
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace brenvox::forms
