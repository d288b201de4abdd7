// The shipped print templates (see print_templates.h).
#include "app/printing/print_templates.h"

#include "platform/os/shipped_files.h"

// Generated at build time from templates/*.txt, NUL included.
namespace tavrel::printing {
extern const unsigned char kTemplate_Scheda[];
extern const std::size_t kTemplate_Scheda_size;
}  // namespace tavrel::printing

namespace tavrel::printing {

bool install_print_templates(const std::string& report_folder, std::string* error) {
  const brenvox::os::ShippedFile templates[] = {
      {"Scheda.txt", kTemplate_Scheda, kTemplate_Scheda_size},
  };
  return brenvox::os::install_shipped_files(report_folder, templates, error);
}

}  // namespace tavrel::printing
