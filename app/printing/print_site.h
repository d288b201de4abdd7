// Where the prints write their scripts and find their templates (the
// "\Report\" folder under the site's data folder), where the print-script
// renderer is installed, and the site's printing settings that name work
// areas.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace tavrel::printing {

// A work area whose formal notices carry a signature block: the place
// and the signatory's name written in it.
struct NoticeSignature {
  std::string area;
  std::string place;
  std::string signatory;
};

struct PrintSite {
  std::string data_folder;
  std::string installation_folder;
  // Work areas whose installments ("X") print and register as invoices
  // paid through the postal account ("P").
  std::vector<std::string> installments_as_invoices_areas = {};
  // Work areas whose formal notices leave out the protocol, the date and
  // the interest lines and move the amount owed.
  std::vector<std::string> reduced_notice_areas = {};
  std::vector<NoticeSignature> notice_signatures = {};
};

// Whether a setting's list of work areas names `area`.
inline bool lists_area(const std::vector<std::string>& areas, const std::string& area) {
  return std::find(areas.begin(), areas.end(), area) != areas.end();
}

}  // namespace tavrel::printing
