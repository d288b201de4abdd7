// The print templates that ship with the program, in the renderer's command
// language: the fixed frames and captions of the documents
// (templates/*.txt), installed into a site's "Report" folder, and the
// parametric templates (templates/parametriche/*.txt), installed into its
// "Parametriche" folder.
#pragma once

#include <string>

namespace tavrel::printing {

// Writes every shipped template into `report_folder`, making the folder
// when needed; a template already there is kept, as the site may have
// adapted it. False with the reason when one cannot be written.
bool install_print_templates(const std::string& report_folder, std::string* error);
// The same for the parametric templates.
bool install_parametric_templates(const std::string& parametric_folder, std::string* error);

}  // namespace tavrel::printing
