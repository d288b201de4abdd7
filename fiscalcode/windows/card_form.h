// The card facsimile "Tesserino": the card image with the person's data on
// it, and a link back to the generation form.
#pragma once

#include "fiscalcode/windows/prints.h"
#include "fiscalcode/windows/program.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"

namespace brenvox::nerbal {

class CardForm : public forms::DefinedForm {
 public:
  CardForm(forms::Application& app, NerbalWindows& program);
  // Sets the labels on the card.
  void fill(const PersonData& person, int year);

  forms::PictureBox& card;   // Picture1
  forms::Label& back_link;   // Label8

 protected:
  void on_mouse_move(forms::MouseButton, int shift, int x, int y) override;

 private:
  void hover(bool on);
  NerbalWindows& program_;
};

}  // namespace brenvox::nerbal
