// The main toolbar's dispatcher and the record commands. Every toolbar
// click comes here by the button's key: the record commands (New, Ricerca,
// Salva, Duplica) and the detail toggles act on the active data window
// through the record-form engine, Print and Cut call the active window's
// own SubPrint and SubCut, Param prints the active window from a chosen
// template, and Scelta changes the work area. The menu's New, Ricerca and
// Salva (F3, F4, F5) run the same commands.
#pragma once

#include <string_view>

#include "app/shell/shell_context.h"

namespace tavrel::shell {

class RecordCommands {
 public:
  explicit RecordCommands(ShellContext& context);

  // A toolbar button's click, by its key.
  void ButtonClick(std::string_view key);
  void New();
  void Ricerca();
  void Salva();

 private:
  ShellContext& context_;
};

}  // namespace tavrel::shell
