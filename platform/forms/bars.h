// The tool bar of image buttons and the status bar with panels of the
// system's common controls, as models.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/image_list.h"

namespace brenvox::forms {

struct ToolButton {
  std::string key;
  int image = 0;  // number in the image list, from 1; 0 for none
  std::string tooltip;
  bool enabled = true;
  bool visible = true;
  bool separator = false;
  std::string caption;  // shown when the button has no picture
};

class Toolbar : public Control {
 public:
  Toolbar(Form& form, std::string name, int index = kNoIndex);
  // Buttons are numbered from 1.
  int add_button(ToolButton button);
  int count() const { return int(buttons_.size()); }
  ToolButton& button(int number) { return buttons_.at(std::size_t(number - 1)); }
  const ToolButton& button(int number) const { return buttons_.at(std::size_t(number - 1)); }
  // 0 when no button has that key.
  int find(std::string_view key) const;
  // Tells the backend about changes made through button().
  void refresh() { changed(); }
  // The pictures the buttons' image numbers refer to; nullptr for none.
  const ImageList* image_list() const { return image_list_; }
  void set_image_list(const ImageList* images) {
    image_list_ = images;
    changed();
  }
  // A person's click: raises ButtonClick for an enabled, visible button.
  void click_button(int number);

  std::function<void(int number)> on_button_click;

 private:
  std::vector<ToolButton> buttons_;
  const ImageList* image_list_ = nullptr;
};

class StatusBar : public Control {
 public:
  StatusBar(Form& form, std::string name, int index = kNoIndex);
  // Panels are numbered from 1.
  void set_panel_count(int count);
  int panel_count() const { return int(panels_.size()); }
  const std::string& panel(int number) const { return panels_.at(std::size_t(number - 1)); }
  void set_panel(int number, std::string text);

 private:
  std::vector<std::string> panels_;
};

}  // namespace brenvox::forms
