// The main window's menu tree as data: each menu of the bar with its items
// in order, every item with its control name, caption ("&" marks the
// keyboard letter), shortcut, design states and the command it runs. The
// states never change at run time. build_main_menu (main_menu.h) turns the
// table into the menu bar and wires the commands.
#pragma once

#include <span>
#include <string_view>

#include "app/requests/job_codes.h"
#include "platform/forms/menu.h"

namespace tavrel::shell {

enum class MenuAction {
  none,              // a separator, or an item that does nothing when chosen
  open_window,       // a new instance of `window`, cleared when `flag` is set
  request_job,       // job `number` of the request mask, queued when `flag` is set
  keyword_job,       // the bulk-billing keyword, then job `number` queued
  file_acquisition,  // the file acquisition form in mode `number`
  record_new,
  record_search,
  record_save,
  printer_setup,
  exit,
  help_contents,
  help_on_window,
  cascade,
  tile_horizontally,
  tile_vertically,
  about_box,
};

struct MenuCommand {
  MenuAction action = MenuAction::none;
  std::string_view window{};
  int number = 0;
  bool flag = false;
};

constexpr MenuCommand open_window(std::string_view window) { return {MenuAction::open_window, window, 0, true}; }
// Opened without clearing: the window keeps the values it sets up when it loads.
constexpr MenuCommand open_window_kept(std::string_view window) { return {MenuAction::open_window, window, 0, false}; }
constexpr MenuCommand request_job(requests::JobKey job) {
  return {MenuAction::request_job, {}, job.code, job.queued};
}
constexpr MenuCommand keyword_job(requests::JobKey job) { return {MenuAction::keyword_job, {}, job.code, true}; }
constexpr MenuCommand file_acquisition(int mode) { return {MenuAction::file_acquisition, {}, mode, false}; }
constexpr MenuCommand run(MenuAction action) { return {action, {}, 0, false}; }

struct MenuEntry {
  std::string_view name;
  std::string_view caption;  // "-" for a separator
  MenuCommand command{};
  brenvox::forms::Shortcut shortcut{};
  bool enabled = true;
  bool visible = true;
};

struct MenuDefinition {
  std::string_view name;
  std::string_view caption;
  std::span<const MenuEntry> items;
  bool window_list = false;  // lists the open child windows after its items
};

// The menus of the bar, left to right.
std::span<const MenuDefinition> main_menu_table();

// The windows the request mask's jobs and the file acquisition open.
inline constexpr std::string_view kRequestMask = "MaskSel";
inline constexpr std::string_view kFileAcquisition = "AcqInca";

}  // namespace tavrel::shell
