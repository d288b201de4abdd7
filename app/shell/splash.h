// The splash window frmSplash: shown without waiting while the main window
// comes up after a login, and unloaded once the main window shows. Its
// frame's caption is the program's version; its product label, the
// program's title.
#pragma once

#include "platform/forms/form_definition.h"

namespace tavrel::shell {

class SplashWindow : public brenvox::forms::DefinedForm {
 public:
  explicit SplashWindow(brenvox::forms::Application& app);

 protected:
  void on_load() override;
};

}  // namespace tavrel::shell
