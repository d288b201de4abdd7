// One form on the screen: its window (an MDI main window, an MDI child or a
// top-level window, with a menu bar when the form has a menu), a surface
// that paints the form's background and canvas, and one view per control.
// It routes a person's keys through the program's key path before the
// focused widget's own handling, and keeps the window in step with the form.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/forms/form.h"
#include "platform/forms/qt/control_view.h"

class QKeyEvent;
class QScrollArea;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

namespace brenvox::forms {

class QtBackend;

class FormWindow : public QObject {
 public:
  // main: the window of the MDI main form, for a child. owner: the window
  // a centred form is centred on, nullptr for the screen. The backend syncs
  // the window once it has filed it: labels find their buddies through it.
  FormWindow(QtBackend& backend, Form& form, FormWindow* main, QWidget* owner);
  ~FormWindow() override;

  Form& form() const { return form_; }
  QWidget* top() const { return top_; }
  QMdiArea* mdi_area() const { return mdi_area_; }
  // The view of a control of the form, nullptr when none shows it.
  ControlView* view_of(const Control& control) const;
  // Brings the window and the controls that changed up to date.
  void sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void make_view(Control& control, QWidget* parent);
  void sync_state();
  void sync_menu_bar();
  void sync_focus();
  void sync_main_title();
  bool route_key(QKeyEvent& event);
  void resize_docked_boxes();
  // The main window's place and state as a person left them, into the model.
  void note_main_geometry();
  // A child's surface is at least as large as its shown controls reach.
  void sync_extent();
  // A child's place, kept inside the main window's area: a larger child
  // scrolls its controls instead of growing out of sight.
  QRect within_area(QRect at) const;
  // A child resized by a person or maximized: the model's size follows.
  void note_child_size();

  QtBackend& backend_;
  Form& form_;
  QWidget* top_ = nullptr;
  QWidget* surface_ = nullptr;
  QScrollArea* scroller_ = nullptr;  // a child's, around its surface
  QMainWindow* frame_ = nullptr;  // the window when it carries a menu bar
  QMdiArea* mdi_area_ = nullptr;
  QMdiSubWindow* sub_window_ = nullptr;
  // The child's place the window last took from its form, so that a form
  // that moves or resizes itself after its window was made is followed.
  Rect placed_;
  bool has_keys_ = false;  // the model gave this window the keys at the last sync
  std::map<const Control*, std::unique_ptr<ControlView>> views_;
  std::map<QObject*, ControlView*> by_widget_;  // widgets and mouse surfaces
  bool state_synced_ = false;
  std::uint64_t synced_revision_ = 0;
  QString menu_shown_;  // the menu bar's captions as last built
};

}  // namespace brenvox::forms
