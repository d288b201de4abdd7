// Long work (a download, a wait for an installer, a long engine call) run on a worker thread
// while the user-interface thread keeps the windows painted: the person sees
// the window and its message instead of a black box, and, as before, cannot
// act on it until the work is done.
#pragma once

#include <functional>

#include "platform/forms/application.h"

namespace brenvox::forms {

// Returns when `work` has returned; an exception it throws comes out here.
// The work must not touch the forms.
void run_keeping_windows_painted(Application& app, const std::function<void()>& work);

}  // namespace brenvox::forms
