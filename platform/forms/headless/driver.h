// The headless backend that tests drive a program with, as a person would:
// type into the focused field, press keys, click controls and menu entries,
// close windows, let time pass. Every service is a double; message boxes are
// answered from a script, and a box the script does not expect (or one that
// differs from the expected one) throws UnexpectedModal out of the action,
// which fails the test with the box's text.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/forms/application.h"
#include "platform/forms/desktop_services.h"
#include "platform/forms/recording_services.h"
#include "platform/forms/tab_strip.h"

namespace brenvox::forms {

class UnexpectedModal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExpectedBox {
  std::string text;
  MsgAnswer answer = MsgAnswer::ok;
  std::optional<std::string> title;
  std::optional<MsgIcon> icon;
  std::optional<MsgButtons> buttons;
  // What the person does elsewhere while the box is up (another
  // workstation's work, say), run before the answer is given.
  std::function<void()> meanwhile = {};
  // The shown text need only contain `text` (an engine message that names
  // a line of a script, say).
  bool text_within = false;
};

class ScriptedMessageBoxes : public MessageBoxes {
 public:
  MsgAnswer show(const MessageBoxRequest& request) override;
  void expect(ExpectedBox box) { script_.push_back(std::move(box)); }
  // Expected boxes that have not been shown yet.
  std::size_t pending() const { return script_.size(); }
  std::vector<MessageBoxRequest> shown;

 private:
  std::deque<ExpectedBox> script_;
};

// Describes a box for failure messages: "[title] text (buttons)".
std::string describe(const MessageBoxRequest& request);

class HeadlessDriver : public Backend {
 public:
  // start: the local time the fixed clock starts at. print_folder: where
  // printed PDF files go.
  HeadlessDriver(std::tm start, std::string print_folder);

  Services services();
  void attach(Application& app);
  Application& app() const { return *app_; }

  // The doubles, for the test to set up and read.
  ScriptedMessageBoxes boxes;
  RecordingInputBoxes input;
  RecordingFileDialogs dialogs;
  MemoryClipboard clipboard;
  MemorySettings settings;
  RecordingStarter starter;
  shell::RecordingOpener opener;
  PdfPrinters printers;
  FixedClock clock;
  SystemColors colors;

  // A person's actions; posted events run until idle after each.
  void type(std::string_view text);
  void press(int key, int shift = 0);
  // Clicks the control (which takes the focus when it can) and types.
  void type_into(Control& control, std::string_view text);
  void click(Control& control, int x = 0, int y = 0);
  void right_click(Control& control, int x = 0, int y = 0);
  void double_click(Control& control, int x = 0, int y = 0);
  // Chooses a page of tabbed pages by its caption without "&".
  void click_tab(TabStrip& tabs, const std::string& caption);
  // Moves the pointer over a control, with a button held or none.
  void move_mouse(Control& control, int x, int y, MouseButton held = MouseButton::none);
  // Menu items by their captions without "&"; the last caption may name an
  // open child in a window-list menu.
  void click_menu(Form& form, const std::vector<std::string>& captions);
  // The pop-up menu the program opened, nullptr when none is open.
  MenuItem* open_popup() const { return popup_; }
  // Chooses an item of the open pop-up menu by its caption.
  void choose_popup(const std::string& caption);
  void close(Form& form);
  // Lets time pass, firing the timers that fall due on the way.
  void advance(std::int64_t ms);
  // What runs while a program modal window waits: the person's actions on it.
  void on_modal(std::string form_name, std::function<void(Form&)> actions);

  // Backend.
  void run_modal(Form& form) override;
  void form_state_changed(Form&) override {}
  void popup_menu(MenuItem& menu) override { popup_ = &menu; }
  void refresh() override {}
  void quit() override {}
  const TextMetrics& metrics() const override { return metrics_; }
  SystemColors system_colors() const override { return colors; }
  Rect screen() const override { return {0, 0, 1024, 768}; }
  std::pair<int, int> pointer_position() const override { return pointer_; }
  void set_pointer_position(int x, int y) { pointer_ = {x, y}; }

 private:
  void settle();
  Application* app_ = nullptr;
  FixedTextMetrics metrics_;
  std::map<std::string, std::function<void(Form&)>> modal_actions_;
  std::pair<int, int> pointer_{0, 0};
  MenuItem* popup_ = nullptr;
};

}  // namespace brenvox::forms
