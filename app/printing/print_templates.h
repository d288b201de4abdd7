// The print templates that ship with the program (templates/*.txt: the
// fixed frames and captions of the documents, in the renderer's command
// language), installed into a site's "Report" folder.
#pragma once

#include <string>

namespace tavrel::printing {

// Writes every shipped template into `report_folder`, making the folder
// when needed; a template already there is kept, as the site may have
// adapted it. False with the reason when one cannot be written.
bool install_print_templates(const std::string& report_folder, std::string* error);

}  // namespace tavrel::printing
