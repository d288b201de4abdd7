// The download center window (frmLogin): the launcher's one window, shown
// modally. It shows what its DownloadCenter holds and hands it the first
// activation, the two buttons and the close box; it ends the program when
// the download center has ended.
#pragma once

#include <string>

#include "launcher/download_center.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"

namespace brenvox::gavrotti {

class DownloadCenterForm : public forms::DefinedForm {
 public:
  // Programs start and documents open through the application's services.
  DownloadCenterForm(forms::Application& app, Downloader& downloader, LauncherSettings settings,
                     std::string command_line);

  const DownloadCenter& center() const { return center_; }

  forms::PictureBox& picture1;  // the main program's logo
  forms::PictureBox& picture2;  // the maker's mark, always shown
  forms::PictureBox& picture3;  // the sibling program's logo
  forms::Label& label1;
  forms::Label& label2;
  forms::Label& label3;
  forms::Label& reason;  // why the update failed, under the messages
  forms::CommandButton& command1;
  forms::CommandButton& command2;

 protected:
  void on_activate() override;
  void on_query_unload(bool& cancel, forms::UnloadReason reason) override;

 private:
  void show_view(const DownloadCenterView& view);
  // Shows the new view, or ends the program when the download center ended.
  void after_step();

  std::string command_line_;
  DownloadCenter center_;
};

}  // namespace brenvox::gavrotti
