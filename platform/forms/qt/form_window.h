// One form on the screen: its window (an MDI main window, an MDI child or a
// top-level window), a surface that paints the form's background and
// canvas, and one widget per control, kept in step with the models.
#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <map>

#include "platform/forms/form.h"

class QMdiArea;
class QMdiSubWindow;
class QMainWindow;

namespace brenvox::forms {

class QtBackend;

class FormWindow : public QObject {
 public:
  // main: the window of the MDI main form, for a child.
  FormWindow(QtBackend& backend, Form& form, FormWindow* main);
  ~FormWindow() override;

  Form& form() const { return form_; }
  QWidget* top() const { return top_; }
  QMdiArea* mdi_area() const { return mdi_area_; }
  // The widget that shows a control of the form, nullptr when none does.
  QWidget* widget_of(const Control& control) const {
    auto it = widgets_.find(const_cast<Control*>(&control));
    return it == widgets_.end() ? nullptr : it->second;
  }
  void sync();
  void sync_state();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* make_widget(Control& control, QWidget* parent);
  void sync_control(Control& control, QWidget* widget);
  bool route_key(QEvent* event);
  bool route_mouse(Control& control, QWidget* widget, QEvent* event);

  QtBackend& backend_;
  Form& form_;
  QWidget* top_ = nullptr;
  QWidget* surface_ = nullptr;
  QMdiArea* mdi_area_ = nullptr;
  QMdiSubWindow* sub_window_ = nullptr;
  std::map<Control*, QWidget*> widgets_;
  std::map<QObject*, Control*> controls_;
  std::map<const Control*, std::uint64_t> list_revisions_;  // what each list widget shows
};

}  // namespace brenvox::forms
