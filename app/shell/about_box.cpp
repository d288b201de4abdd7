// The about box (see about_box.h).
#include "app/shell/about_box.h"

#include "app/shell/shell_forms.h"
#include "platform/forms/application.h"

namespace tavrel::shell {

namespace {

using brenvox::forms::CommandButton;
using brenvox::forms::Label;

}  // namespace

// The controls are found by their names in about.form and held as references, so a name changed
// there must be changed here too. The context is held by reference as well and has to outlive the
// box.
AboutBox::AboutBox(brenvox::forms::Application& app, const ShellContext& context)
    : DefinedForm(app, shell_form("about.form")),
      lblVersion(get<Label>("lblVersion")),
      Command1(get<CommandButton>("Command1")),
      Command2(get<CommandButton>("Command2")),
      cmdOK(get<CommandButton>("cmdOK")),
      cmdSysInfo(get<CommandButton>("cmdSysInfo")),
      context_(context) {
  // The constant begins with "/", so the site's address is joined as it stands, with no separator
  // added. The address is read at the click, not when the box is built.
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

// Without an opener among the application's services the click does nothing.
void AboutBox::LanciaBrowser(const std::string& address) {
  // A refused address is not reported.
  if (app().services().opener) app().services().opener->open_document(address);
}

void show_about_box(ShellContext& context) {
  auto about = context.app.create<AboutBox>(context);
  context.app.show_modal(*about);
}

}  // namespace tavrel::shell
