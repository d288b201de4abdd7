// The splash window shown while the municipality list loads: the shadowed
// title, the version, the current year and a progress bar.
#pragma once

#include <string>

#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"

namespace brenvox::nerbal {

class SplashForm : public forms::DefinedForm {
 public:
  SplashForm(forms::Application& app, int year);

  forms::PictureBox& progress_bar;  // picScor
  forms::Label& year_label;         // lblAnno

  // Draws the bar at value of maximum with the caption centred on it;
  // nothing when value is more than maximum.
  void draw_progress(int maximum, int value, const std::string& caption);
  // The value the bar last showed, of its maximum.
  int progress_value() const { return drawn_value_; }

 private:
  int scale_width_;  // the bar's horizontal scale, twips until the first drawing
  int drawn_value_ = 0;
};

}  // namespace brenvox::nerbal
