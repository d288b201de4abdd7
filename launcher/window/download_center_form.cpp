/*
 * Ties the controls of the window to a DownloadCenter, which holds the state and makes the
 * decisions. Activation and button clicks go to center_, and after_step then either ends the
 * application or copies the new view into the controls. While a step is still running, center_ can
 * also show a view through the callback it was given. Closing the window is only reported to
 * center_.
 */
#include "launcher/window/download_center_form.h"

#include "launcher/window/logos.h"
#include "platform/forms/application.h"
#include "platform/forms/long_work.h"
#include "platform/forms/shipped_form.h"

namespace brenvox::gavrotti {

// Generated at build time from download_center_form.form, NUL included.
extern const unsigned char kDownloadCenterFormText[];
// The array above is declared without a bound, so sizeof cannot give its length and the size has
// to come separately.
extern const std::size_t kDownloadCenterFormText_size;

namespace {

using namespace brenvox::forms;

const FormDefinition& window_definition() {
  return shipped_definition({"download_center_form.form", kDownloadCenterFormText, kDownloadCenterFormText_size});
}

// Given to DefinedForm as its picture lookup; a name other than these three yields null.
std::shared_ptr<const Picture> center_logo(std::string_view name) {
  if (name == "main_program_logo") return main_program_logo();
  if (name == "sibling_program_logo") return sibling_program_logo();
  if (name == "maker_mark") return maker_mark();
  return nullptr;
}

void copy_button(const ButtonView& view, CommandButton& button) {
  button.set_caption(view.caption);
  button.set_visible(view.visible);
  button.set_enabled(view.enabled);
}

}  // namespace

// The base class is built first, so the controls exist when get binds the references by name.
// center_ is declared last in the class and is therefore built after them, which its callbacks
// rely on. The starter and opener services are dereferenced here and must be set before the window
// is made.
DownloadCenterForm::DownloadCenterForm(Application& app, Downloader& downloader,
                                       LauncherSettings settings, std::string command_line)
    : DefinedForm(app, window_definition(), center_logo),
      picture1(get<PictureBox>("Picture1")),
      picture2(get<PictureBox>("Picture2")),
      picture3(get<PictureBox>("Picture3")),
      label1(get<Label>("Label1")),
      label2(get<Label>("Label2")),
      label3(get<Label>("Label3")),
      reason(get<Label>("lblMotivo")),
      command1(get<CommandButton>("Command1")),
      command2(get<CommandButton>("Command2")),
      command_line_(std::move(command_line)),
      center_(LauncherServices{downloader, *app.services().starter, *app.services().opener,
                               [this](const DownloadCenterView& view) {
                                 show_view(view);
                                 // Lets pending window events run in the middle of a step, so the
                                 // view just set can appear before the step returns. this-> is
                                 // needed because the constructor's parameter app hides the
                                 // method.
                                 this->app().do_events();
                               },
                               [this](const std::function<void()>& work) {
                                 forms::run_keeping_windows_painted(this->app(), work);
                               }},
              std::move(settings)) {
  command1.on_click = [this] {
    center_.click_command1();
    after_step();
  };
  command2.on_click = [this] {
    center_.click_command2();
    after_step();
  };
  // Puts the center's initial state into the controls before the first activation.
  show_view(center_.view());
}

void DownloadCenterForm::on_activate() {
  center_.activate(command_line_);
  // Activation can already end the center, so it is followed by the same check as a click.
  after_step();
}

// cancel is left as it came, so this handler does not hold the window open.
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

// Sets the controls outright, without comparing with the previous view, so views can be shown
// repeatedly and in any order. picture2 is not touched, and the reason label is hidden while its
// text is empty.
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
  reason.set_caption(view.reason);
  reason.set_visible(!view.reason.empty());
  copy_button(view.command1, command1);
  copy_button(view.command2, command2);
}

}  // namespace brenvox::gavrotti
