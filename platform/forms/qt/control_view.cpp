/*
 * Keeps a widget in step with its control model and carries mouse input back to the application.
 * The model's observer only schedules a flush; a later sync_if_changed() compares revisions and
 * copies the model's state to the widget. Mouse events go the other way, turned from pixels into
 * twips, and end with after_input(). ControlViews picks the factory that builds a view.
 */
#include "platform/forms/qt/control_view.h"

#include <QMouseEvent>

#include "platform/forms/application.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

namespace {
QRect control_to_pixels(const Rect& twips) {
  return QRect(twips_to_pixels(twips.left), twips_to_pixels(twips.top), twips_to_pixels(twips.width),
               twips_to_pixels(twips.height));
}
}  // namespace

ControlView::ControlView(Control& control, QWidget* widget, QtBackend& backend)
    : backend_(backend), control_(control), widget_(widget) {
  widget_->setMouseTracking(true);
  control_.observer = [&backend] { backend.schedule_flush(); };
}

ControlView::~ControlView() { control_.observer = nullptr; }

void ControlView::sync_if_changed() {
  // The flag forces the first sync, since a model still at revision 0 would match the initial
  // synced_revision_.
  if (synced_once_ && synced_revision_ == control_.revision()) return;
  synced_once_ = true;
  synced_revision_ = control_.revision();
  sync();
}

void ControlView::sync() {
  widget_->setVisible(control_.visible());
  widget_->setEnabled(control_.enabled());
  widget_->setToolTip(to_qstring(control_.tooltip()));
  widget_->setFont(to_qfont(control_.font()));
  widget_->setCursor(control_.pointer() == MousePointer::hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  widget_->setGeometry(control_to_pixels(control_.bounds()));
  // Raising only on a changed order keeps other updates from restacking the widgets; order 0
  // matches the initial value and raises nothing.
  if (control_.z_order() != synced_z_order_) {
    synced_z_order_ = control_.z_order();
    widget_->raise();
  }
}

std::pair<int, int> ControlView::model_point(QPoint at) const {
  return {pixels_to_twips(at.x()), pixels_to_twips(at.y())};
}

void ControlView::note_right_press() { popups_at_right_press_ = backend_.popups_shown(); }

bool ControlView::standard_context_menu_wanted() const {
  // -1 means no right press was noted; a count of 3 at the press and 4 now means a popup came up
  // since.
  return popups_at_right_press_ < 0 || popups_at_right_press_ == backend_.popups_shown();
}

bool ControlView::mouse(QMouseEvent& event) {
  Application& app = backend_.app();
  const QPoint at = event.position().toPoint();
  const auto [x, y] = model_point(at);
  const MouseButton button = mouse_button(event);
  switch (event.type()) {
    case QEvent::MouseButtonRelease:
      if (widget_->rect().contains(at)) app.click(control_, button, x, y);
      break;
    case QEvent::MouseButtonDblClick:
      app.double_click(control_, x, y);
      break;
    case QEvent::MouseMove:
      app.mouse_move(control_, button, shift_mask(event.modifiers()), x, y);
      backend_.after_input();
      // A move still goes on to the widget, while the other events, presses included, stop here.
      return false;
    default:
      break;
  }
  backend_.after_input();
  return true;
}

void ControlViews::add(std::type_index control_class, ViewFactory factory) {
  by_class_[control_class] = std::move(factory);
}

void ControlViews::add(ControlKind kind, ViewFactory factory) { by_kind_[kind] = std::move(factory); }

std::unique_ptr<ControlView> ControlViews::make(Control& control, QWidget* parent, QtBackend& backend) const {
  // typeid gives the object's dynamic class, so a subclass misses its base's entry and falls back
  // to its kind.
  if (auto it = by_class_.find(typeid(control)); it != by_class_.end()) return it->second(control, parent, backend);
  if (auto it = by_kind_.find(control.kind()); it != by_kind_.end()) return it->second(control, parent, backend);
  return nullptr;
}

}  // namespace brenvox::forms
