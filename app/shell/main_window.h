// The main window frmMain: the MDI frame of every data window. It owns the
// session's query control Corvinde1, the shared toolbar tbToolBar (whose
// clicks go to the record commands by key), the status bar (panel 1 the
// session, panel 2 the focused field's help line) and the capacity list
// List1, which sets how many rows a search keeps. At load it takes its
// saved position and disables the record commands; at every activation
// until the customer form is opened it shows the session, reads the
// company record and writes the logos; at unload it saves its position,
// closes the session and ends the program. The master-data forms switch its
// toolbar through MainWindowBars.
#pragma once

#include <functional>
#include <string>

#include "app/customers/customer_services.h"
#include "app/forms/main_window_bars.h"
#include "app/shell/record_commands.h"
#include "app/shell/shell_context.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/bars.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_box.h"

namespace tavrel::shell {

// The capacity list's items; the activation selects the second.
inline constexpr const char* kCapacities[] = {"10", "50", "75", "100", "200", "500", "1000"};

// The saved position's settings and their defaults in twips.
inline constexpr const char* kPositionKeys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
inline constexpr int kDefaultPosition[] = {1000, 1000, 6500, 6500};

class MainWindow : public brenvox::forms::DefinedForm, public master_data::MainWindowBars {
 public:
  // `api` is the engine the query control speaks to.
  MainWindow(brenvox::forms::Application& app, ShellContext& context, brenvox::corvinde::ClientApi& api);

 private:
  // The query control's result table, made before the control.
  brenvox::corvinde::QueryResults results_;

 public:
  brenvox::corvinde::QueryControl Corvinde1;
  brenvox::forms::Toolbar& tbToolBar;
  brenvox::forms::StatusBar& sbStatusBar;
  brenvox::forms::ListBox& List1;

  // MainWindowBars: the toolbar's items by number and the help panel.
  void set_button_enabled(int item, bool on) override;
  void set_button_visible(int item, bool on) override;
  void set_button_tooltip(int item, std::string text) override;
  void set_button_image(int item, int image) override;
  // The help line belongs to the window that had the keyboard: it goes
  // when that window closes.
  void set_help_line(std::string text) override;

 protected:
  void on_load() override;
  void on_activate() override;
  void on_unload(bool& cancel) override;

 private:
  void List1_Click();
  // Changes one toolbar item; numbers outside the bar change nothing.
  void change_button(int item, const std::function<void(brenvox::forms::ToolButton&)>& change);

  ShellContext& context_;
  brenvox::forms::ImageList imlIcons_;
  RecordCommands commands_;
  customers::CustomerServices customer_services_;
  brenvox::forms::Form* help_line_owner_ = nullptr;
};

}  // namespace tavrel::shell
