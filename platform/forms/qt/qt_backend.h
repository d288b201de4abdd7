// The Qt 6 Widgets backend: shows the form models to people and feeds their
// keys and clicks into the Application's input path, so that every rule
// stays in the models. Text becomes Unicode only here.
#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/backend.h"

class QEventLoop;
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
  // A QApplication must exist.
  explicit QtBackend(Application& app);
  ~QtBackend() override;

  // Runs the event loop until the program ends; the exit status.
  int run();
  // The top-level widget that shows a form, nullptr when none does.
  QWidget* window_of(const Form& form) const;
  // The widget that shows a control, nullptr when none does.
  QWidget* widget_of(const Control& control) const;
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
  const TextMetrics& metrics() const override { return metrics_; }
  SystemColors system_colors() const override;
  Rect screen() const override;
  std::pair<int, int> pointer_position() const override;

  // A model changed: redraw soon.
  void schedule_flush();

 private:
  FormWindow* main_window() const;
  Application& app_;
  QtTextMetrics metrics_;
  std::map<const Form*, std::unique_ptr<FormWindow>> windows_;
  std::vector<std::pair<Form*, QEventLoop*>> modal_loops_;
  QTimer ticker_;
  bool flush_scheduled_ = false;
};

}  // namespace brenvox::forms
