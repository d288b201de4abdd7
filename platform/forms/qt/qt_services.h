// The services that need the toolkit: message boxes, input boxes, file
// dialogs, the printer setup and the desktop clipboard, shown with Qt's
// standard dialogs and the system's Italian button texts.
#pragma once

#include "platform/forms/services.h"

namespace brenvox::forms {

class QtMessageBoxes : public MessageBoxes {
 public:
  MsgAnswer show(const MessageBoxRequest& request) override;
};

class QtInputBoxes : public InputBoxes {
 public:
  std::string ask(const InputBoxRequest& request) override;
};

class QtFileDialogs : public FileDialogs {
 public:
  std::optional<std::string> open_file(const FileDialogRequest& request) override;
  void printer_setup() override;
};

// The desktop's clipboard. Its text goes with the program unless a
// clipboard manager takes it or the program keeps it (clipboard_keeper.h).
class QtClipboard : public Clipboard {
 public:
  std::optional<std::string> get_text() override;
  bool set_text(std::string_view text) override;
  bool clear() override;
};

}  // namespace brenvox::forms
