// The main window "Principale": the coolbar of six commands over the
// children, the two-pane status bar, and the print command kept in step
// with the generation form every second.
#pragma once

#include "fiscalcode/windows/program.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/widgets/coolbar.h"
#include "platform/forms/widgets/pane_status_bar.h"

namespace brenvox::nerbal {

// The coolbar's buttons.
enum CoolbarCommand { kCreate = 1, kVerify, kArchive, kPrint, kInfo, kExit };
inline constexpr int kImageSize = 25;

class MainWindow : public forms::DefinedForm {
 public:
  MainWindow(forms::Application& app, NerbalWindows& program);

  forms::PictureBox& cool_bar_box;  // picCoolBar
  forms::PictureBox& status_box;    // StatBar
  forms::Timer& cool_bar_timer;     // timerCoolBar
  forms::Timer& status_timer;       // Timer1
  forms::Coolbar& cool_bar() { return cool_bar_; }
  forms::PaneStatusBar& status_bar() { return status_bar_; }

  // What a click on the coolbar's button does.
  void run_command(int button);
  // Writes both status panes.
  void update_status();

 protected:
  void on_load() override;
  void on_activate() override { update_status(); }
  void on_resize() override { cool_bar_.resize_event(); }
  void on_unload(bool& cancel) override;

 private:
  void tick();
  void print_question();
  void print_card();
  void print_data_sheet();
  bool send_to_printer(class forms::PrintJob& job);

  NerbalWindows& program_;
  forms::Coolbar cool_bar_;
  forms::PaneStatusBar status_bar_;
  bool print_state_ = false;
};

// Today's date in the long form, every word capitalised:
// "Lunedì 14 Dicembre 2026".
std::string LongDateCapitalised(const std::tm& date);

}  // namespace brenvox::nerbal
