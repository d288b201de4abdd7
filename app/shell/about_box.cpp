// The about box (see about_box.h).
#include "app/shell/about_box.h"

#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::shell {

// Generated at build time from about.form, NUL included.
extern const unsigned char kForm_about[];
extern const std::size_t kForm_about_size;

namespace {

using brenvox::forms::CommandButton;
using brenvox::forms::Label;

const brenvox::forms::FormDefinition& about_definition() {
  return brenvox::forms::shipped_definition({"about.form", kForm_about, kForm_about_size});
}

}  // namespace

AboutBox::AboutBox(brenvox::forms::Application& app, const ShellContext& context)
    : DefinedForm(app, about_definition()),
      lblVersion(get<Label>("lblVersion")),
      Command1(get<CommandButton>("Command1")),
      Command2(get<CommandButton>("Command2")),
      cmdOK(get<CommandButton>("cmdOK")),
      cmdSysInfo(get<CommandButton>("cmdSysInfo")),
      context_(context) {
  Command1.on_click = [this] { LanciaBrowser(context_.site.release_notes_address + kCurrentReleaseNotes); };
  Command2.on_click = [this] { LanciaBrowser(context_.site.release_notes_address + kAllReleaseNotes); };
  cmdOK.on_click = [this] { unload(); };
  cmdSysInfo.on_click = [this] { StartSysInfo(); };
}

void AboutBox::on_load() { lblVersion.set_caption("Versione " + version_text(context_.version)); }

void AboutBox::StartSysInfo() {
  brenvox::MessageBoxRequest box;
  box.text = kNoSystemInfo;
  box.title = app().title();
  app().boxes().show(box);
}

void AboutBox::LanciaBrowser(const std::string& address) {
  // A refused address is not reported.
  if (app().services().opener) app().services().opener->open_document(address);
}

void show_about_box(ShellContext& context) {
  auto about = context.app.create<AboutBox>(context);
  context.app.show_modal(*about);
}

}  // namespace tavrel::shell
