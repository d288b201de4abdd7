// The parametric print: a template of the site's own, chosen from its
// "\Parametriche" folder, prints the values of the active data form. The
// renderer draws the whole template through the script's include line; the
// print reads the template's own commands (see parametric_template.h) from
// the first CF that names the form on, writes the values they ask for into
// the script "\Report\Par<operator code>.txt" and starts the renderer on
// it. NE and DE items add or delete an event of the shown position after a
// question. Field values join those statements only as literals: a
// position must be a number and a date is quoted with its quotes doubled.
#pragma once

#include <string>

#include "app/printing/print_site.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
class DataForm;
}

namespace tavrel::printing {

// Prints `form` through the template at `template_path`. Says nothing of
// its own: a template without a CF naming the form writes only the
// script's frame, and one that cannot be read, an NE or DE field the form
// lacks or a position that is no number stop the print; neither starts
// the renderer. False when the print stopped.
bool PrintParametric(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& form,
                     const std::string& template_path);

}  // namespace tavrel::printing
