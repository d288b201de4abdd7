// The archive window "Archivio": the kept codes in alphabetical order; a
// record can be loaded back into the generation form, deleted, its code
// copied, and the whole archive printed.
#pragma once

#include "fiscalcode/archive.h"
#include "fiscalcode/windows/program.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/list_box.h"
#include "platform/forms/widgets/multi_list.h"

namespace brenvox::nerbal {

class ArchiveForm : public forms::DefinedForm {
 public:
  ArchiveForm(forms::Application& app, NerbalWindows& program);

  forms::CommandButton& load_button;    // Command1
  forms::CommandButton& delete_button;  // Command2
  forms::CommandButton& print_button;   // Command3
  forms::ScrollBar& scroll;             // VScroll1
  forms::MenuItem& copy_menu;           // Copia
  forms::MultiList& records() { return records_; }
  forms::ListBox& column(int k) { return get<forms::ListBox>("List1", k); }

 protected:
  void on_load() override;
  void on_activate() override;

 private:
  void load_archive();
  void load_selected();
  void delete_selected();
  void print_archive();
  void copy_code();
  ArchiveRecord row(int index) const;

  NerbalWindows& program_;
  forms::MultiList records_;
};

}  // namespace brenvox::nerbal
