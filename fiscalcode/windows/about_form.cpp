/*
 * Fills the about window and opens its two help pages. Loading the form writes the version and
 * paints the title; a button passes a file name and a resource number to open_help, which extracts
 * the page into the program's temporary folder and hands it to the system's opener.
 */
#include "fiscalcode/windows/about_form.h"

#include "fiscalcode/resources.h"
#include "fiscalcode/version.h"
#include "fiscalcode/windows/form_definitions.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr Rgb kTitleGray{128, 128, 128};

}  // namespace

// The base class builds the controls first, so the references bound below name controls that
// already exist.
AboutForm::AboutForm(Application& app, NerbalWindows& program)
    : DefinedForm(app, NerbalFormDefinition("about_form.form"), NerbalPictures()),
      version(get<Label>("Label1")),
      command_line_help(get<CommandButton>("Command1")),
      fiscal_coding_help(get<CommandButton>("Command2")),
      program_(program) {
  command_line_help.on_click = [this] { open_help("nerbal.htm", kCommandLineHelpResource); };
  fiscal_coding_help.on_click = [this] { open_help("codicefiscale.htm", kFiscalCodingHelpResource); };
}

void AboutForm::on_load() {
  version.set_caption("Versione " + FullVersion());
  // The shadowed title, painted once on the window.
  const Font title{"MS Sans Serif", 24, false};
  // Cleared first, so that a repeated load does not paint over older drawing.
  canvas().clear();
  canvas().text(120, 20, "Codice fiscale", title, kTitleGray);
  canvas().text(121, 21, "Codice fiscale", title, kTitleGray);
  // Red comes last to lie on top; the two gray copies, one and two pixels up and left, remain as
  // its shadow.
  canvas().text(122, 22, "Codice fiscale", title, colors::kRed);
}

void AboutForm::open_help(const char* file_name, int resource) {
  TableFiles& files = program_.files();
  files.ExtractResource(file_name, resource);
  const std::string path = files.TempFolder() + file_name;
  // Errors are ignored: a page that was not written is simply not opened.
  if (TableFiles::FileExists(path) && app().services().opener) app().services().opener->open_document(path);
}

}  // namespace brenvox::nerbal
