// One control on the screen: the widget that shows a control model, kept in
// step with it, and what the widget itself does with a person's input. The
// kinds of control are open: `ControlViews` maps a control's class (or,
// failing that, its kind) to the factory of its view, so that new controls
// plug in without editing the window code.
#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "platform/forms/control.h"

class QKeyEvent;
class QMouseEvent;

namespace brenvox::forms {

class QtBackend;

class ControlView : public QObject {
 public:
  ControlView(Control& control, QWidget* widget, QtBackend& backend);
  ~ControlView() override;

  Control& control() const { return control_; }
  QWidget* widget() const { return widget_; }
  // The widget whose mouse events are the control's (an item view's viewport).
  virtual QWidget* mouse_surface() const { return widget_; }

  // Brings the widget up to date when the model changed since the last look.
  void sync_if_changed();
  // A key that the program's handlers left to the control: true when the
  // widget does with it what a desktop does (edits, moves, clicks).
  virtual bool handles_key(const QKeyEvent& /*event*/) const { return false; }
  // A mouse event on the mouse surface; true when it goes no further.
  virtual bool mouse(QMouseEvent& event);
  // A right button has asked for the widget's standard context menu: false
  // when the program showed a menu of its own for that click.
  bool standard_context_menu_wanted() const;

 protected:
  // What every control shares: place, visibility, state, tooltip, font,
  // pointer and stacking; views override it and call it first.
  virtual void sync();
  // The events of a left click, a double click and the pointer at a point
  // of the widget, in the control's own scale.
  virtual std::pair<int, int> model_point(QPoint at) const;
  void note_right_press();
  QtBackend& backend_;

 private:
  Control& control_;
  QWidget* widget_;
  std::uint64_t synced_revision_ = 0;
  bool synced_once_ = false;
  int synced_z_order_ = 0;
  int popups_at_right_press_ = -1;
};

using ViewFactory = std::function<std::unique_ptr<ControlView>(Control&, QWidget* parent, QtBackend&)>;

class ControlViews {
 public:
  // The view of controls of exactly this class.
  void add(std::type_index control_class, ViewFactory factory);
  // The view of controls of this kind whose class has none of its own.
  void add(ControlKind kind, ViewFactory factory);
  // nullptr when no view is known for the control.
  std::unique_ptr<ControlView> make(Control& control, QWidget* parent, QtBackend& backend) const;

 private:
  std::map<std::type_index, ViewFactory> by_class_;
  std::map<ControlKind, ViewFactory> by_kind_;
};

// Registers the views of the platform's own controls.
void add_standard_views(ControlViews& views);

}  // namespace brenvox::forms
