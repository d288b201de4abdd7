// The input field's own context menu: editing commands, the sort mark, the
// switch between normal and search mode, and the mark that excludes the field
// from print, each with its state at the moment the menu opens.
#include "controls/inputfield/input_field.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace brenvox::fendrix {

void InputField::open_context_menu() {
  if (display_only()) return;
  const bool selected = sel_length() > 0;
  const bool clipboard_text = form().app().clipboard().get_text().has_value();
  menu_ = std::make_unique<forms::MenuItem>("mnuFendrix", "");
  forms::MenuItem& m = *menu_;
  m.add("mnuAnnulla", "&Annulla").on_click = [this] { undo(); };
  m.add_separator();
  forms::MenuItem& copia = m.add("mnuCopia", "&Copia\tCTRL+C");
  copia.set_enabled(selected);
  copia.on_click = [this] { copy(); };
  forms::MenuItem& taglia = m.add("mnuTaglia", "&Taglia\tCTRL+X");
  taglia.set_enabled(selected);
  taglia.on_click = [this] { cut(); };
  forms::MenuItem& elimina = m.add("mnuElimina", "&Elimina\tCANC");
  elimina.set_enabled(selected);
  elimina.on_click = [this] { erase_selection(); };
  forms::MenuItem& incolla = m.add("mnuIncolla", "&Incolla\tCTRL+V");
  incolla.set_enabled(clipboard_text);
  incolla.on_click = [this] { paste(); };
  m.add_separator();
  m.add("mnuSeleziona", "Seleziona").on_click = [this] { select_all(); };
  m.add_separator();
  forms::MenuItem& ordina = m.add("mnuOrdina", "&Ordina");
  forms::MenuItem& crescente = ordina.add("mnuCrescente", "&Crescente");
  crescente.set_checked(design_.ordinamento == "C");
  crescente.on_click = [this] { toggle_sort('C'); };
  forms::MenuItem& decrescente = ordina.add("mnuDecrescente", "&Decrescente");
  decrescente.set_checked(design_.ordinamento == "D");
  decrescente.on_click = [this] { toggle_sort('D'); };
  forms::MenuItem& stato = m.add("mnuStato", "&Stato");
  forms::MenuItem& normale = stato.add("mnuNormale", "&Normale");
  normale.set_checked(stato_ == mode::kNormal);
  normale.on_click = [this] { toggle_mode(mode::kNormal); };
  forms::MenuItem& ricerca = stato.add("mnuRicerca", "&Ricerca");
  ricerca.set_checked(stato_ == mode::kSearch);
  ricerca.on_click = [this] { toggle_mode(mode::kSearch); };
  forms::MenuItem& escluso = m.add("mnuEscusoStampa", "Escuso stampa");
  escluso.set_checked(!design_.default_text.empty() && design_.default_text.front() == '-');
  escluso.on_click = [this] { toggle_print_exclusion(); };
  form().app().popup_menu(m);
}

}  // namespace brenvox::fendrix
