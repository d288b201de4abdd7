#include "fiscalcode/windows/about_form.h"

#include "fiscalcode/resources.h"
#include "fiscalcode/version.h"
#include "fiscalcode/windows/pictures.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr Rgb kLightYellow{255, 255, 192};
constexpr Rgb kTitleGray{128, 128, 128};

}  // namespace

AboutForm::AboutForm(Application& app, NerbalWindows& program)
    : Form(app, "About", FormKind::mdi_child),
      version(add<Label>("Label1")),
      command_line_help(add<CommandButton>("Command1")),
      fiscal_coding_help(add<CommandButton>("Command2")),
      program_(program) {
  set_caption("Informazioni");
  set_back_color(kLightYellow);
  set_window_state(WindowState::maximized);
  set_control_box(false);

  auto& image = add<PictureBox>("Image1");
  auto picture = ProgramBitmap(kProgramPicture);
  image.set_picture(picture);
  image.set_border(false);
  image.move({120, 120, pixels_to_twips(picture->width()), pixels_to_twips(picture->height())});

  version.set_alignment(Alignment::center);
  version.set_font(Font{"MS Sans Serif", 9.75f, true});
  version.set_transparent(true);
  version.move({1500, 1300, 4000, 300});
  auto& description = add<Label>("Label2");
  description.set_caption(
      "Programma di gestione codici fiscali. Creazione, verifica, stampa ed archiviazione codici.");
  description.set_transparent(true);
  description.move({1500, 1800, 4000, 600});
  command_line_help.set_caption("Richiamare Codice Fiscale dalla riga di comando");
  command_line_help.move({1500, 2600, 4000, 435});
  fiscal_coding_help.set_caption("Informazioni sulla codificazione delle persone fisiche");
  fiscal_coding_help.move({1500, 3150, 4000, 435});

  command_line_help.on_click = [this] { open_help("nerbal.htm", kCommandLineHelpResource); };
  fiscal_coding_help.on_click = [this] { open_help("codicefiscale.htm", kFiscalCodingHelpResource); };
}

void AboutForm::on_load() {
  version.set_caption("Versione " + FullVersion());
  // The shadowed title, painted once on the window.
  const Font title{"MS Sans Serif", 24, false};
  canvas().clear();
  canvas().text(120, 20, "Codice fiscale", title, kTitleGray);
  canvas().text(121, 21, "Codice fiscale", title, kTitleGray);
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
