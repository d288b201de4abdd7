// The shipped print templates (see print_templates.h).
#include "app/printing/print_templates.h"

#include "platform/os/shipped_files.h"
#include "shipped_template_list.h"

namespace tavrel::printing {

// The result and the reason in `error` come straight from the shared installer, which gets the
// list of fixed documents here.
bool install_print_templates(const std::string& report_folder, std::string* error) {
  return brenvox::os::install_shipped_files(report_folder, shipped_templates(), error);
}

// Differs from install_print_templates only in the list; the caller supplies the folder that goes
// with it.
bool install_parametric_templates(const std::string& parametric_folder, std::string* error) {
  return brenvox::os::install_shipped_files(parametric_folder, shipped_parametric_templates(), error);
}

}  // namespace tavrel::printing
