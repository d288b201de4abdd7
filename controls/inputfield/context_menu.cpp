// The input field's own context menu: editing commands, the sort mark, the
// switch between normal and search mode, and the mark that excludes the field
// from print, each with its state at the moment the menu opens.
#include <functional>

#include "controls/inputfield/input_field.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace brenvox::fendrix {

namespace {

// The defaults suit a plain command: {} is enabled without a tick, {selected} sets only whether it
// is enabled, and {true, x} keeps it enabled and ticks it when x holds.
struct State {
  bool enabled = true;
  bool checked = false;
};

void command(forms::MenuItem& parent, std::string name, std::string caption, State state,
             std::function<void()> action) {
  forms::MenuItem& item = parent.add(std::move(name), std::move(caption));
  item.set_enabled(state.enabled);
  item.set_checked(state.checked);
  item.on_click = std::move(action);
}

}  // namespace

void InputField::open_context_menu() {
  if (display_only()) return;
  // These states are read once, before the menu shows; each opening builds the items anew, so they
  // follow the field's current selection, clipboard and design.
  const bool selected = sel_length() > 0;
  const bool clipboard_text = form().app().clipboard().get_text().has_value();
  // A leading "-" in the default text is the mark for exclusion from print. The empty check must
  // come first, because front() needs a character.
  const bool excluded = !design_.default_text.empty() && design_.default_text.front() == '-';
  // The field owns the menu, so the items and the actions that capture this outlive this call. The
  // next opening replaces the whole menu.
  menu_ = std::make_unique<forms::MenuItem>("mnuFendrix", "");
  forms::MenuItem& m = *menu_;
  command(m, "mnuAnnulla", "&Annulla", {}, [this] { undo(); });
  m.add_separator();
  command(m, "mnuCopia", "&Copia\tCTRL+C", {selected}, [this] { copy(); });
  command(m, "mnuTaglia", "&Taglia\tCTRL+X", {selected}, [this] { cut(); });
  command(m, "mnuElimina", "&Elimina\tCANC", {selected}, [this] { erase_selection(); });
  command(m, "mnuIncolla", "&Incolla\tCTRL+V", {clipboard_text}, [this] { paste(); });
  m.add_separator();
  command(m, "mnuSeleziona", "Seleziona", {}, [this] { select_all(); });
  m.add_separator();
  forms::MenuItem& ordina = m.add("mnuOrdina", "&Ordina");
  // At most one of the two sorts is ticked, and neither when the mark is something other than "C"
  // or "D".
  command(ordina, "mnuCrescente", "&Crescente", {true, design_.ordinamento == "C"}, [this] { toggle_sort('C'); });
  command(ordina, "mnuDecrescente", "&Decrescente", {true, design_.ordinamento == "D"}, [this] { toggle_sort('D'); });
  forms::MenuItem& stato = m.add("mnuStato", "&Stato");
  command(stato, "mnuNormale", "&Normale", {true, stato_ == mode::kNormal}, [this] { toggle_mode(mode::kNormal); });
  command(stato, "mnuRicerca", "&Ricerca", {true, stato_ == mode::kSearch}, [this] { toggle_mode(mode::kSearch); });
  command(m, "mnuEscusoStampa", "Escuso stampa", {true, excluded}, [this] { toggle_print_exclusion(); });
  form().app().popup_menu(m);
}

}  // namespace brenvox::fendrix
