// Where the prints write their scripts and find their templates (the
// "\Report\" folder under the site's data folder) and where the print-script
// renderer is installed.
#pragma once

#include <string>

namespace tavrel::printing {

struct PrintSite {
  std::string data_folder;
  std::string installation_folder;
};

}  // namespace tavrel::printing
