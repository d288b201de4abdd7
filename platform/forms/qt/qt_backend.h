// The Qt 6 Widgets backend: shows the form models to people. Qt's widgets
// do what a desktop does (focus marks, mnemonics, clipboard, undo, list and
// grid keys); the program's rules (key filters, validation, its own menus,
// focus) stay in the models, which every person's input reaches first and
// which the widgets' own edits reach at once. Text becomes Unicode, and
// numbers and dates Italian, only here.
#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/backend.h"
#include "platform/forms/qt/control_view.h"

class QEventLoop;
class QTranslator;
class QWidget;

namespace brenvox::forms {

class FormWindow;

class QtTextMetrics : public TextMetrics {
 public:
  int text_width(std::string_view text, const Font& font) const override;
  int text_height(const Font& font) const override;
};

class QtBackend : public QObject, public Backend {
 public:
  // A QApplication must exist. Sets Qt's default locale to Italian and
  // installs Qt's Italian texts for its standard dialogs and menus.
  explicit QtBackend(Application& app);
  ~QtBackend() override;

  // Runs the event loop until the program ends; the exit status.
  int run();
  // The top-level widget that shows a form, nullptr when none does.
  QWidget* window_of(const Form& form) const;
  // The widget that shows a control, nullptr when none does.
  QWidget* widget_of(const Control& control) const;
  ControlView* view_of(const Control& control) const;
  // The factories of the controls' views; a program adds its own controls'
  // views before it shows a form.
  ControlViews& views() { return views_; }
  // How many pop-up menus the program has opened so far.
  int popups_shown() const { return popups_shown_; }
  // Brings every widget up to date with its model now.
  void flush();
  // After a person's input: posted events, then the screen.
  void after_input();
  Application& app() { return app_; }

  void run_modal(Form& form) override;
  void form_state_changed(Form& form) override;
  void popup_menu(MenuItem& menu) override;
  void refresh() override;
  void quit() override;
  void wake() override;
  const TextMetrics& metrics() const override { return metrics_; }
  SystemColors system_colors() const override;
  Rect screen() const override;
  std::pair<int, int> pointer_position() const override;

  // A model changed: redraw soon.
  void schedule_flush();

 private:
  FormWindow* main_window() const;
  void sync_wait_cursor();
  Application& app_;
  ControlViews views_;
  std::unique_ptr<QTranslator> translator_;
  QtTextMetrics metrics_;
  std::map<const Form*, std::unique_ptr<FormWindow>> windows_;
  std::vector<std::pair<Form*, QEventLoop*>> modal_loops_;
  QTimer ticker_;
  bool flush_scheduled_ = false;
  bool wait_cursor_shown_ = false;
  int popups_shown_ = 0;
};

}  // namespace brenvox::forms
