#include "fiscalcode/windows/card_form.h"

#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/pictures.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr Rgb kYearGreen{0, 123, 0};

struct CardLabel {
  const char* name;
  Rect bounds;  // twips on the card
  float size;
};

constexpr CardLabel kCardLabels[] = {
    {"Label1", {300, 1100, 4500, 450}, 18},  // code
    {"Label2", {1400, 1650, 3000, 255}, 9.75f},  // surname
    {"Label3", {1400, 1950, 3000, 255}, 9.75f},  // given name
    {"Label4", {4300, 1950, 400, 255}, 9.75f},   // sex
    {"Label5", {1400, 2300, 3000, 255}, 9.75f},  // place
    {"Label6", {1400, 2650, 600, 255}, 9.75f},   // province
    {"Label7", {3400, 2650, 1200, 255}, 9.75f},  // birth date
};

}  // namespace

CardForm::CardForm(Application& app, NerbalWindows& program)
    : Form(app, "Tesserino", FormKind::mdi_child),
      card(add<PictureBox>("Picture1")),
      back_link(add<Label>("Label8")),
      program_(program) {
  set_caption("Tesserino");
  set_window_state(WindowState::maximized);
  set_control_box(false);

  auto image = ProgramBitmap(kCardBitmap);
  card.set_border(false);
  card.set_picture(image);
  card.move({120, 120, pixels_to_twips(image->width()), pixels_to_twips(image->height())});

  auto& year = add<Label>("lblAnno");
  year.set_container(&card);
  year.set_transparent(true);
  year.set_font(Font{"Arial", 9.75f, true});
  year.set_fore_color(kYearGreen);
  year.move({300, 2900, 800, 255});
  for (const CardLabel& spec : kCardLabels) {
    auto& label = add<Label>(spec.name);
    label.set_container(&card);
    label.set_transparent(true);
    label.set_font(Font{"MS Sans Serif", spec.size, true});
    label.move(spec.bounds);
  }

  const int below = card.bounds().bottom() + 240;
  back_link.set_caption("<<Torna al quadro dati");
  back_link.set_transparent(true);
  back_link.move({240, below, 2400, 255});
  for (int i = 0; i < 2; ++i) {
    auto& frame = add<Shape>("Shape1", i);
    frame.set_fore_color(i == 0 ? colors::kDarkGray : colors::kWhite);
    frame.set_border_width(i == 0 ? 2 : 1);
    frame.move({200 + i * 15, below - 40 + i * 15, 2480 - i * 30, 335 - i * 30});
    frame.set_visible(false);
  }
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

void CardForm::hover(bool on) {
  Font font = back_link.font();
  font.bold = on;
  back_link.set_font(font);
  back_link.set_fore_color(on ? colors::kBlue : app().system_colors().button_text);
  for (Control* frame : array("Shape1")) frame->set_visible(on);
}

}  // namespace brenvox::nerbal
