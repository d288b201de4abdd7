// A clipboard kept in a file, so that separate processes can hand text to
// each other without a window system. The file holds the text's bytes as the
// system has them (Windows-1252); no file means an empty clipboard.
#pragma once

#include <string>

#include "platform/clipboard/clipboard.h"

namespace brenvox {

class FileClipboard : public Clipboard {
 public:
  explicit FileClipboard(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> get_text() override;
  bool set_text(std::string_view text) override;
  bool clear() override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// $BRENVOX_CLIPBOARD_FILE when set; else "clipboard" in the user's private
// folder "brenvox-<uid>" under $XDG_RUNTIME_DIR, or under the temporary folder
// when there is none. The folder is created with mode 0700; an existing one
// that is not a real folder of this user closed to others is refused (empty
// result), since another user could have prepared it.
std::string default_clipboard_path();

}  // namespace brenvox
