// The main toolbar's dispatcher and the record commands. Every toolbar
// click comes here by the button's key: the record commands (New, Ricerca,
// Salva, Duplica) and the detail toggles act on the active data window
// through the record-form engine, Print and Cut call the active window's
// own SubPrint and SubCut, Param asks for the template of a parametric
// print and prints the active window through it, and Scelta changes the
// work area. The menu's New, Ricerca and Salva (F3, F4, F5) run the same
// commands.
#pragma once

#include <string_view>

#include "app/shell/shell_context.h"

namespace tavrel::records {
class DataForm;
}

namespace tavrel::shell {

inline constexpr const char* kSaveMasterFirst = "Salvare prima la maschera principale";
inline constexpr const char* kTemplateDialogTitle = "Scelta Modello di Stampa";

class RecordCommands {
 public:
  explicit RecordCommands(ShellContext& context);

  // A toolbar button's click, by its key.
  void ButtonClick(std::string_view key);
  void New();
  void Ricerca();
  void Salva();

 private:
  // The active child as a data window, unless it is the list copy.
  records::DataForm* active_data_form() const;
  // ... and only where Ricerca and Salva act: not on the account statement,
  // and with RecordMode at least 1 and GridCount at least 0.
  records::DataForm* form_with_record() const;
  bool confirm_reserved_series(records::DataForm& periods);
  bool take_typed_text(records::DataForm& form);
  void toggle_detail_grid(records::DataForm& form, int grid);
  void print_from_template(records::DataForm& form);
  void change_work_area();

  ShellContext& context_;
};

}  // namespace tavrel::shell
