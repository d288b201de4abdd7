// The about box frmAbout: the program's version, the release notes on the
// maker's site (the site settings give their address) opened through the
// desktop, and OK. The system information has no program to show it here,
// so its button says it is not available. Shown modally over the main
// window by the help menu.
#pragma once

#include <string>

#include "app/shell/shell_context.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"

namespace tavrel::shell {

inline constexpr const char* kCurrentReleaseNotes = "/NoteDiVersione/Tavrel/Tavrel_NoteAllaVersione360.pdf";
inline constexpr const char* kAllReleaseNotes = "/NoteDiVersione/Tavrel";
inline constexpr const char* kNoSystemInfo = "Informazioni di sistema non disponibili in questo momento";

class AboutBox : public brenvox::forms::DefinedForm {
 public:
  AboutBox(brenvox::forms::Application& app, const ShellContext& context);

  brenvox::forms::Label& lblVersion;
  brenvox::forms::CommandButton& Command1;
  brenvox::forms::CommandButton& Command2;
  brenvox::forms::CommandButton& cmdOK;
  brenvox::forms::CommandButton& cmdSysInfo;

  void StartSysInfo();
  // Hands the address to the desktop, which opens it with its own program.
  void LanciaBrowser(const std::string& address);

 protected:
  void on_load() override;

 private:
  const ShellContext& context_;
};

// Shows the about box modally over the main window.
void show_about_box(ShellContext& context);

}  // namespace tavrel::shell
