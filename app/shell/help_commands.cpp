// The help menu's commands and the shipped help pages (see help_commands.h).
#include "app/shell/help_commands.h"

#include <filesystem>

#include "app/forms/master_form_table.h"
#include "platform/forms/application.h"
#include "platform/os/shipped_files.h"

// Generated at build time from help/*.html, NUL included.
#define TAVREL_HELP_PAGE(symbol)        \
  extern const unsigned char symbol[];  \
  extern const std::size_t symbol##_size;
namespace tavrel::shell {
TAVREL_HELP_PAGE(kHelp_index)
TAVREL_HELP_PAGE(kHelp_argomento_10)
TAVREL_HELP_PAGE(kHelp_argomento_30)
TAVREL_HELP_PAGE(kHelp_argomento_40)
TAVREL_HELP_PAGE(kHelp_argomento_60)
TAVREL_HELP_PAGE(kHelp_argomento_80)
TAVREL_HELP_PAGE(kHelp_argomento_100)
TAVREL_HELP_PAGE(kHelp_argomento_110)
TAVREL_HELP_PAGE(kHelp_argomento_20)
}  // namespace tavrel::shell
#undef TAVREL_HELP_PAGE

namespace tavrel::shell {

namespace {

namespace fs = std::filesystem;

#define TAVREL_PAGE(name) brenvox::os::ShippedFile{#name ".html", kHelp_##name, kHelp_##name##_size}
const brenvox::os::ShippedFile kPages[] = {
    TAVREL_PAGE(index),          TAVREL_PAGE(argomento_10), TAVREL_PAGE(argomento_30),
    TAVREL_PAGE(argomento_40),   TAVREL_PAGE(argomento_60), TAVREL_PAGE(argomento_80),
    TAVREL_PAGE(argomento_100), TAVREL_PAGE(argomento_110), TAVREL_PAGE(argomento_20),
};
#undef TAVREL_PAGE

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
  const forms::MasterForm* form = forms::find_master_form(window_name);
  return form ? form->help_topic : 0;
}

std::string help_topic_page(int topic) { return "argomento_" + std::to_string(topic) + ".html"; }

bool install_help_pages(const std::string& help_folder, std::string* error) {
  return brenvox::os::install_shipped_files(help_folder, kPages, error);
}

}  // namespace tavrel::shell
