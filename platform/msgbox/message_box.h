// Message boxes as a service injected into the programs: the forms call
// show() and get the button the user chose.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace brenvox {

enum class MsgIcon { none, error, question, warning, information };
enum class MsgButtons { ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel };
enum class MsgAnswer { ok, cancel, abort, retry, ignore, yes, no };

struct MessageBoxRequest {
  std::string text;   // Windows-1252, as the system holds its texts
  std::string title;
  MsgIcon icon = MsgIcon::none;
  MsgButtons buttons = MsgButtons::ok;
  int default_button = 0;  // index into the buttons, 0 = first
};

// The answer that pressing the default button gives.
MsgAnswer default_answer(const MessageBoxRequest& request);

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual MsgAnswer show(const MessageBoxRequest& request) = 0;
};

// For programs run without windows: writes the title and the text on the
// given stream (standard error by default) and takes the default button.
class HeadlessMessageBoxes : public MessageBoxes {
 public:
  explicit HeadlessMessageBoxes(std::FILE* out = stderr) : out_(out) {}
  MsgAnswer show(const MessageBoxRequest& request) override;

 private:
  std::FILE* out_;
};

// Test double: keeps every box shown and answers with the default button.
class RecordingMessageBoxes : public MessageBoxes {
 public:
  MsgAnswer show(const MessageBoxRequest& request) override {
    shown.push_back(request);
    return default_answer(request);
  }
  std::vector<MessageBoxRequest> shown;
};

}  // namespace brenvox
