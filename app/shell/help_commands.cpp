// The help menu's commands and the shipped help pages (see help_commands.h).
#include "app/shell/help_commands.h"

#include <filesystem>

#include "app/forms/master_form_table.h"
#include "app/shell/help_pages.h"
#include "platform/forms/application.h"
#include "platform/os/shipped_files.h"

namespace tavrel::shell {

namespace {

namespace fs = std::filesystem;

// The message of a missing help setting: information, titled as the main window.
void tell_no_help(ShellContext& context) {
  brenvox::MessageBoxRequest box;
  box.text = kNoHelpFile;
  const brenvox::forms::Form* main_window = context.app.main_window();
  box.title = main_window ? main_window->caption() : context.app.title();
  box.icon = brenvox::MsgIcon::information;
  context.app.boxes().show(box);
}

// Errors are ignored: what cannot be written or opened is simply not shown.
void open_help_page(ShellContext& context, const std::string& path) {
  std::string error;
  install_help_pages(fs::path(path).parent_path().string(), &error);
  if (context.app.services().opener) context.app.services().opener->open_document(path);
}

}  // namespace

void show_help_contents(ShellContext& context) {
  if (context.help_file.empty()) return tell_no_help(context);
  open_help_page(context, program_path(context.site, kHelpIndex));
}

void show_help_on_active_window(ShellContext& context) {
  if (context.help_file.empty()) return tell_no_help(context);
  const brenvox::forms::Form* child = context.app.active_child();
  const int topic = child ? help_topic(child->name()) : 0;
  if (topic == 0) return open_help_page(context, context.help_file);
  open_help_page(context, (fs::path(context.help_file).parent_path() / help_topic_page(topic)).string());
}

int help_topic(std::string_view window_name) {
  const master_data::MasterForm* form = master_data::find_master_form(window_name);
  return form ? form->help_topic : 0;
}

std::string help_topic_page(int topic) { return "argomento_" + std::to_string(topic) + ".html"; }

bool install_help_pages(const std::string& help_folder, std::string* error) {
  return brenvox::os::install_shipped_files(help_folder, help_pages(), error);
}

}  // namespace tavrel::shell
