/*
 * Holds the windowed program together: it owns the application and the forms, and gives each form
 * a way to reach the others and the shared files. The main window and the generation form exist
 * only after start(), so their accessors must not be used earlier. The other forms sit in slots,
 * where one accessor fetches the form for use and another only reports whether it is loaded.
 */
#include "fiscalcode/windows/program.h"

#include <unistd.h>

#include "fiscalcode/archive.h"
#include "fiscalcode/resources.h"
#include "fiscalcode/windows/about_form.h"
#include "fiscalcode/windows/archive_form.h"
#include "fiscalcode/windows/card_form.h"
#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/main_window.h"
#include "fiscalcode/windows/verification_form.h"

namespace brenvox::nerbal {

namespace {
constexpr const char* kHelpPages[] = {"nerbal.htm", "codicefiscale.htm"};
}

NerbalWindows::NerbalWindows(forms::Services services, TableFiles& files, std::string archive_folder)
    : app_(services, kTitle), files_(files), archive_folder_(std::move(archive_folder)) {}

NerbalWindows::~NerbalWindows() = default;

std::string NerbalWindows::archive_path() const {
  return archive_folder_ + "/" + std::string(kArchiveFileName);
}

// tm_year counts from 1900, so 126 means 2026.
int NerbalWindows::current_year() { return app_.clock().local_now().tm_year + 1900; }

void NerbalWindows::start() {
  // Both forms are created before either is shown, so events handled while the main window appears
  // can already reach the generation form.
  main_ = app_.create<MainWindow>(*this);
  generation_ = app_.create<GenerationForm>(*this);
  app_.show(*main_);
  app_.run_until_idle();
  app_.show(*generation_);
  app_.run_until_idle();
}

VerificationForm& NerbalWindows::verification() { return verification_.get(app_, *this); }
ArchiveForm& NerbalWindows::archive() { return archive_.get(app_, *this); }
CardForm& NerbalWindows::card() { return card_.get(app_, *this); }
AboutForm& NerbalWindows::about() { return about_.get(app_, *this); }

VerificationForm* NerbalWindows::loaded_verification() const { return verification_.loaded(); }
ArchiveForm* NerbalWindows::loaded_archive() const { return archive_.loaded(); }
CardForm* NerbalWindows::loaded_card() const { return card_.loaded(); }
AboutForm* NerbalWindows::loaded_about() const { return about_.loaded(); }

void NerbalWindows::close_others() {
  // Asks with loaded() rather than through verification() and its like, so that closing does not
  // bring a form into being.
  if (auto* form = verification_.loaded()) app_.unload(*form);
  if (auto* form = card_.loaded()) app_.unload(*form);
  if (auto* form = archive_.loaded()) app_.unload(*form);
  if (auto* form = about_.loaded()) app_.unload(*form);
}

void NerbalWindows::remove_temporary_files() {
  files_.DeleteTableFile();
  const std::string& folder = files_.TempFolder();
  // With an empty folder the page names would be relative, and unlink would act on the current
  // directory. The table file is dealt with before this test, whatever the folder.
  if (folder.empty()) return;
  // The folder and the name are joined with no separator, so the folder must end in one. The
  // result is ignored, since a page may not be there.
  for (const char* page : kHelpPages) ::unlink((folder + page).c_str());
}

void NerbalWindows::tell_printed_file(const std::string& path) {
  message(std::string("Stampa salvata nel file:") + kLineBreak + path, MsgIcon::information);
}

MsgAnswer NerbalWindows::message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                                 const std::string& title) {
  return app_.boxes().show({text, title, icon, buttons, 0});
}

}  // namespace brenvox::nerbal
