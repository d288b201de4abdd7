// The generation form "MainForm": surname, given name, sex, birth date (in
// the date mask) and birth place give the fiscal code; the code label copies
// it to the clipboard; the archive button keeps it in "codarc.dat". The form
// holds the municipality list that the whole program looks places up in.
#pragma once

#include "fiscalcode/municipality_table.h"
#include "fiscalcode/windows/program.h"
#include "fiscalcode/windows/prints.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/list_box.h"
#include "platform/forms/text_box.h"
#include "platform/forms/widgets/multi_list.h"

namespace brenvox::nerbal {

class GenerationForm : public forms::DefinedForm {
 public:
  GenerationForm(forms::Application& app, NerbalWindows& program);

  forms::TextBox& surname;      // Text2
  forms::TextBox& given_name;   // Text3
  forms::TextBox& sex;          // Text5
  forms::TextBox& birth_date;   // Text4
  forms::TextBox& place;        // Combo1
  forms::PictureBox& drop_arrow;  // Picture1
  forms::Label& province;       // Label8
  forms::Label& code;           // the label "Nerbal"
  forms::CommandButton& generate;    // Command1
  forms::CommandButton& new_code;    // Command2
  forms::CommandButton& archive_it;  // Command3
  forms::ScrollBar& scroll;     // VScroll1

  forms::MultiList& municipalities() { return municipalities_; }
  forms::ListBox& drop_down() { return get<forms::ListBox>("List1", 0); }
  // Selects the row whose name is the text (letter case ignored); empty
  // province when none matches.
  bool select_place(std::string_view name);
  // The name of the first row with the code; "Codice Catastale non censito"
  // and an empty name when there is none.
  std::string place_from_code(std::string_view cadastral_code);
  // Fills the fields from an archive record and shows the form.
  void load_record(const ArchiveRecord& record);
  // The person's data as the fields hold them.
  PersonData person() const;

 protected:
  void on_load() override;

 private:
  void load_municipalities();
  void place_click();
  void place_check();
  void date_check();
  void compose();
  void clear_all();
  void archive_data();
  void code_changed();
  void copy_code();

  NerbalWindows& program_;
  forms::MultiList municipalities_;
};

}  // namespace brenvox::nerbal
