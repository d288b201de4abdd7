// Opening windows from the main menu (see window_opening.h).
#include "app/shell/window_opening.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/forms/meters_form.h"
#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/shell/main_menu_table.h"

namespace tavrel::shell {

namespace {

// The window that a menu command opens, empty for the others.
std::string_view window_of(const MenuCommand& command) {
  switch (command.action) {
    case MenuAction::open_window: return command.window;
    case MenuAction::request_job:
    case MenuAction::keyword_job: return kRequestMask;
    case MenuAction::file_acquisition: return kFileAcquisition;
    default: return {};
  }
}

}  // namespace

void open_data_window(ShellContext& context, std::string_view name, bool clear) {
  const records::DataFormMaker* maker = records::maker_or_tell(context.app, context.state, name);
  if (!maker) return;
  // The menu opens the meters form on the register itself.
  if (name == records::form_name::kMeters) {
    master_data::open_meters_form(context.app, context.state, master_data::kMetersMenuContext);
    return;
  }
  const std::shared_ptr<records::DataForm> form = (*maker)(context.app, context.state);
  records::OpenForm(*form, clear, "");
}

void start_request_job(ShellContext& context, int job, bool queued) {
  const records::DataFormMaker* maker = records::maker_or_tell(context.app, context.state, kRequestMask);
  if (!maker) return;
  context.state.ServerMode = queued ? -1 : 0;
  context.state.RequestCode = std::int16_t(job);
  const std::shared_ptr<records::DataForm> mask = (*maker)(context.app, context.state);
  records::OpenForm(*mask, true, "");
}

void start_keyword_job(ShellContext& context, int job) {
  brenvox::forms::InputBoxRequest request;
  request.prompt = kKeywordPrompt;
  request.title = context.app.title();
  // A keyword is a secret: it is not shown on the screen as it is typed.
  request.hide_typing = true;
  // Cancel gives the empty text, which is never the keyword.
  const std::string typed = context.app.services().input->ask(request);
  if (!keyword_matches(context.site.bulk_keyword_hash, typed)) {
    records::tell(context.app, kWrongKeyword);
    return;
  }
  start_request_job(context, job, true);
}

void start_file_acquisition(ShellContext& context, int mode) {
  const records::DataFormMaker* maker = records::maker_or_tell(context.app, context.state, kFileAcquisition);
  if (!maker) return;
  context.state.RequestCode = std::int16_t(mode);
  const std::shared_ptr<records::DataForm> form = (*maker)(context.app, context.state);
  context.app.show(*form);
}

std::vector<std::string> windows_not_available(const records::ModuleState& state) {
  std::vector<std::string> missing;
  for (const MenuDefinition& menu : main_menu_table()) {
    for (const MenuEntry& entry : menu.items) {
      const std::string window(window_of(entry.command));
      if (window.empty() || state.data_form_makers.contains(window)) continue;
      if (std::find(missing.begin(), missing.end(), window) == missing.end()) missing.push_back(window);
    }
  }
  return missing;
}

}  // namespace tavrel::shell
