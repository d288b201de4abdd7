// Check boxes and option buttons: a caption with an "&" mnemonic and a
// value. Setting the value, by a person or by code, raises Click; option
// buttons in one container (the form, a frame, a picture box) exclude each
// other.
#pragma once

#include <string>

#include "platform/forms/control.h"

namespace brenvox::forms {

// What both share.
class ChoiceButton : public Control {
 public:
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);
  bool value() const { return value_; }
  virtual void set_value(bool on) = 0;

 protected:
  ChoiceButton(Form& form, ControlKind kind, std::string name, int index);
  bool value_ = false;

 private:
  std::string caption_;
};

class CheckBox : public ChoiceButton {
 public:
  CheckBox(Form& form, std::string name, int index = kNoIndex);
  // Raises Click when the value changes.
  void set_value(bool on) override;
  // A person's click flips the tick.
  void person_click(int x, int y) override;
};

class OptionButton : public ChoiceButton {
 public:
  OptionButton(Form& form, std::string name, int index = kNoIndex);
  // Choosing an option clears the others of its container and raises Click.
  void set_value(bool on) override;
  void person_click(int x, int y) override;
};

}  // namespace brenvox::forms
