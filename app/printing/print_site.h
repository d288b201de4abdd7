// Where the prints write their scripts and find their templates (the
// "\Report\" folder under the site's data folder), where the print-script
// renderer is installed, and the site's printing settings that name work
// areas.
#pragma once

#include <string>
#include <vector>

namespace tavrel::printing {

struct PrintSite {
  std::string data_folder;
  std::string installation_folder;
  // Work areas whose installments ("X") print and register as invoices
  // paid through the postal account ("P").
  std::vector<std::string> installments_as_invoices_areas = {};
};

}  // namespace tavrel::printing
