// The windowed mode of the program: its application, its windows and what
// they share (the table files, the archive's place, the current year). The
// main window and the generation form live for the whole run; the other
// children are made when shown and freed when unloaded.
#pragma once

#include <memory>
#include <string>

#include "fiscalcode/table_files.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

class MainWindow;
class GenerationForm;
class VerificationForm;
class ArchiveForm;
class CardForm;
class AboutForm;

inline constexpr const char* kTitle = "Codice fiscale";
inline constexpr const char* kLineBreak = "\r\n";

class NerbalWindows {
 public:
  // archive_folder: where "codarc.dat" is kept.
  NerbalWindows(forms::Services services, TableFiles& files, std::string archive_folder);
  ~NerbalWindows();

  forms::Application& app() { return app_; }
  TableFiles& files() { return files_; }
  std::string archive_path() const;
  int current_year();

  // Shows the main window and, as its first child, the generation form.
  void start();
  MainWindow& main_window() { return *main_; }
  GenerationForm& generation() { return *generation_; }
  VerificationForm& verification();
  ArchiveForm& archive();
  CardForm& card();
  AboutForm& about();
  // The child when it is loaded, else nullptr.
  VerificationForm* loaded_verification() const;
  ArchiveForm* loaded_archive() const;
  CardForm* loaded_card() const;
  AboutForm* loaded_about() const;

  // Unloads every child but the generation form.
  void close_others();
  // Removes the table file and the help pages from the temporary folder.
  void remove_temporary_files();
  // Tells the person which file a print went to.
  void tell_printed_file(const std::string& path);
  // A message box with the program's usual title.
  MsgAnswer message(const std::string& text, MsgIcon icon,
                           MsgButtons buttons = MsgButtons::ok, const std::string& title = kTitle);

 private:
  forms::Application app_;
  TableFiles& files_;
  std::string archive_folder_;
  std::shared_ptr<MainWindow> main_;
  std::shared_ptr<GenerationForm> generation_;
  forms::FormSlot<VerificationForm> verification_;
  forms::FormSlot<ArchiveForm> archive_;
  forms::FormSlot<CardForm> card_;
  forms::FormSlot<AboutForm> about_;
};

}  // namespace brenvox::nerbal
