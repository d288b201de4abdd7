// How the main menu opens windows: a new instance of a data window handed
// to OpenForm, a job of the request mask, the keyword-guarded bulk job and
// the file acquisition form. Every click makes one more window; the windows
// come from the makers in the module state, so a window that no maker knows
// yet says so in a message box and opens nothing, leaving the hand-over
// values (RequestCode, ServerMode) as they were. The meters form opens in
// the menu's context.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/records/record_messages.h"
#include "app/shell/shell_context.h"

namespace tavrel::shell {

using records::kWindowNotAvailable;
inline constexpr const char* kKeywordPrompt = "Elaborazione massiva bollette: Immettere Parola Chiave";
using records::kWrongKeyword;

// Opens a new instance of the data window `name` through OpenForm.
void open_data_window(ShellContext& context, std::string_view name, bool clear);
// Lays out a job of the request mask: queued for the server, or run at once.
void start_request_job(ShellContext& context, int job, bool queued);
// Asks for the bulk-billing keyword; only the right one starts the job, queued.
void start_keyword_job(ShellContext& context, int job);
// Shows the file acquisition form as an ordinary child; it reads its mode
// from RequestCode.
void start_file_acquisition(ShellContext& context, int mode);

// The windows of the main menu that no maker in `state` makes, in menu order.
std::vector<std::string> windows_not_available(const records::ModuleState& state);

}  // namespace tavrel::shell
