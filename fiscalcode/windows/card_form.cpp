/*
 * Shows a person's data as labels on the card picture, with a link that unloads the card and shows
 * the generation form. The card reads nothing by itself: the caller passes the data to fill() and
 * then shows the form. The link lights up when the mouse moves over it and goes plain when the
 * mouse moves over the form.
 */
#include "fiscalcode/windows/card_form.h"

#include "fiscalcode/windows/form_definitions.h"
#include "fiscalcode/windows/generation_form.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

using namespace brenvox::forms;

CardForm::CardForm(Application& app, NerbalWindows& program)
    : DefinedForm(app, NerbalFormDefinition("card_form.form"), NerbalPictures()),
      card(get<PictureBox>("Picture1")),
      back_link(get<Label>("Label8")),
      program_(program) {
  back_link.on_mouse_move = [this](MouseButton, int, int, int) { hover(true); };
  back_link.on_click = [this] {
    this->app().unload(*this);
    program_.generation().show();
  };
}

void CardForm::fill(const PersonData& person, int year) {
  get<Label>("lblAnno").set_caption(std::to_string(year));
  get<Label>("Label1").set_caption(person.code);
  get<Label>("Label2").set_caption(person.surname);
  get<Label>("Label3").set_caption(person.given_name);
  get<Label>("Label4").set_caption(person.sex);
  get<Label>("Label5").set_caption(person.place);
  get<Label>("Label6").set_caption(person.province);
  get<Label>("Label7").set_caption(person.birth_date);
}

void CardForm::on_mouse_move(MouseButton, int, int, int) { hover(false); }

// Sets the whole look from the flag, so the repeated calls that mouse moves bring do no harm.
void CardForm::hover(bool on) {
  Font font = back_link.font();
  font.bold = on;
  back_link.set_font(font);
  back_link.set_fore_color(on ? colors::kBlue : app().system_colors().button_text);
  for (Control* frame : array("Shape1")) frame->set_visible(on);
}

}  // namespace brenvox::nerbal
