#include "launcher/window/download_center_form.h"

#include "launcher/window/logos.h"
#include "platform/forms/application.h"

namespace brenvox::gavrotti {

namespace {

using namespace brenvox::forms;

constexpr Rgb kLightCyan{192, 255, 255};
constexpr Rgb kBlue{0, 0, 255};
const Font kMessageFont{"MS Sans Serif", 18, false};
const Font kButtonFont{"MS Sans Serif", 12, false};

// Twips: two pictures side by side, the messages under them in one place,
// the buttons along the bottom in one place.
constexpr Rect kWindow{0, 0, 7350, 5400};
constexpr Rect kLeftPicture{240, 120, 2400, 1200};
constexpr Rect kRightPicture{4590, 120, 2400, 1200};
constexpr Rect kMessage{240, 1440, 6750, 2400};
constexpr Rect kButton{240, 4080, 6750, 720};

void lay_out_message(Label& label) {
  label.move(kMessage);
  label.set_back_color(kLightCyan);
  label.set_fore_color(kBlue);
  label.set_alignment(Alignment::center);
  label.set_font(kMessageFont);
}

void lay_out_button(CommandButton& button) {
  button.move(kButton);
  button.set_font(kButtonFont);
  button.set_visible(false);
}

void lay_out_picture(PictureBox& box, Rect place, std::shared_ptr<const Picture> picture) {
  box.move(place);
  box.set_border(false);
  box.set_picture(std::move(picture));
}

void copy_button(const ButtonView& view, CommandButton& button) {
  button.set_caption(view.caption);
  button.set_visible(view.visible);
  button.set_enabled(view.enabled);
}

}  // namespace

DownloadCenterForm::DownloadCenterForm(Application& app, Downloader& downloader,
                                       LauncherSettings settings, std::string command_line)
    : Form(app, "frmLogin"),
      picture1(add<PictureBox>("Picture1")),
      picture2(add<PictureBox>("Picture2")),
      picture3(add<PictureBox>("Picture3")),
      label1(add<Label>("Label1")),
      label2(add<Label>("Label2")),
      label3(add<Label>("Label3")),
      command1(add<CommandButton>("Command1")),
      command2(add<CommandButton>("Command2")),
      command_line_(std::move(command_line)),
      center_(LauncherServices{downloader, *app.services().starter, *app.services().opener,
                               [this](const DownloadCenterView& view) {
                                 show_view(view);
                                 this->app().do_events();
                               }},
              std::move(settings)) {
  move(kWindow);
  set_back_color(colors::kWhite);
  set_border(BorderStyle::fixed_dialog);
  set_min_button(false);
  set_max_button(false);
  set_sizable(false);
  set_show_in_taskbar(false);
  set_centered(true);

  lay_out_picture(picture1, kLeftPicture, main_program_logo());
  lay_out_picture(picture2, kRightPicture, maker_mark());
  lay_out_picture(picture3, kLeftPicture, sibling_program_logo());
  for (Label* label : {&label1, &label2, &label3}) lay_out_message(*label);
  for (CommandButton* button : {&command1, &command2}) lay_out_button(*button);

  command1.on_click = [this] {
    center_.click_command1();
    after_step();
  };
  command2.on_click = [this] {
    center_.click_command2();
    after_step();
  };
  show_view(center_.view());
}

void DownloadCenterForm::on_activate() {
  center_.activate(command_line_);
  after_step();
}

void DownloadCenterForm::on_query_unload(bool& /*cancel*/, UnloadReason /*reason*/) {
  center_.close();
}

void DownloadCenterForm::after_step() {
  if (center_.ended()) {
    app().end();
    return;
  }
  show_view(center_.view());
}

void DownloadCenterForm::show_view(const DownloadCenterView& view) {
  set_caption(view.caption);
  picture1.set_visible(view.picture1_visible);
  picture3.set_visible(view.picture3_visible);
  label1.set_caption(view.label1);
  label2.set_caption(view.label2);
  label3.set_caption(view.label3);
  label1.set_visible(view.label1_visible);
  label2.set_visible(view.label2_visible);
  label3.set_visible(view.label3_visible);
  copy_button(view.command1, command1);
  copy_button(view.command2, command2);
}

}  // namespace brenvox::gavrotti
