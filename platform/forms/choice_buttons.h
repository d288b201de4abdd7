// Check boxes and option buttons: a caption with an "&" mnemonic and a
// value. Setting the value, by a person or by code, raises Click; option
// buttons in one container (the form, a frame, a picture box) exclude each
// other.
#pragma once

#include <string>

#include "platform/forms/control.h"

namespace brenvox::forms {

class CheckBox : public Control {
 public:
  CheckBox(Form& form, std::string name, int index = kNoIndex);
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);
  bool value() const { return value_; }
  // Raises Click when the value changes.
  void set_value(bool on);
  // A person's click flips the tick.
  void person_click(int x, int y) override;

 private:
  std::string caption_;
  bool value_ = false;
};

class OptionButton : public Control {
 public:
  OptionButton(Form& form, std::string name, int index = kNoIndex);
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);
  bool value() const { return value_; }
  // Choosing an option clears the others of its container and raises Click.
  void set_value(bool on);
  void person_click(int x, int y) override;

 private:
  std::string caption_;
  bool value_ = false;
};

}  // namespace brenvox::forms
