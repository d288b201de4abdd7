// What the download center window shows, free of any toolkit: its controls
// by the names the window gives them, so a rendering only copies them out.
#pragma once

#include <string>

namespace brenvox::gavrotti {

struct ButtonView {
  std::string caption;
  bool visible = false;
  bool enabled = false;
};

struct DownloadCenterView {
  std::string caption;
  bool picture1_visible = false;  // the main program's logo
  bool picture3_visible = false;  // the sibling program's logo
  // Three messages in one place, one shown at a time.
  bool label1_visible = true;  // downloading
  bool label2_visible = false;  // archive ready, then how to unpack it
  bool label3_visible = false;  // the download failed
  std::string label1;
  std::string label2;
  std::string label3;
  // Why the update failed, shown under the messages; empty until then.
  std::string reason;
  // Two buttons in one place.
  ButtonView command1;
  ButtonView command2;
};

}  // namespace brenvox::gavrotti
