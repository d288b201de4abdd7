// The rich text box model: text of several lines (line feeds kept) that the
// program writes and appends to and a person reads; a click raises Click.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/control.h"

namespace brenvox::forms {

class RichTextBox : public Control {
 public:
  RichTextBox(Form& form, std::string name, int index = kNoIndex);

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  void append(std::string_view text);

 private:
  std::string text_;
};

}  // namespace brenvox::forms
