// The input field model: one line of typed text that knows the kind of value
// it holds, filters keys by kind, upper-cases and completes text, shows the
// value in display form when it has not the focus and in canonical form when
// it has, validates on Tab, Enter, Up and Down, builds its piece of a search
// condition, asks its host for a lookup on leaving, and offers its own
// context menu. The edit itself is the text box it derives from; the
// description part (`valdecod`) sits over the right `PercStat` per cent.
// Toolkit-free: the headless driver types into it and a Qt view shows it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "controls/common/form_value.h"
#include "controls/inputfield/field_properties.h"
#include "controls/inputfield/shared_state.h"
#include "platform/forms/menu.h"
#include "platform/forms/text_box.h"

namespace brenvox::fendrix {

class InputField : public forms::TextBox {
 public:
  InputField(forms::Form& form, std::string name, int index, FieldSharedState& shared);

  // The design data at once, as the host loads a field, then the creation
  // step that applies `Default`.
  void load_design(const FieldProperties& design);
  const FieldProperties& design() const { return design_; }
  // Applies `Default` as creation does: a non-empty default of a field with
  // no lookup columns and no leading "-" becomes `Input`.
  void apply_default();

  // Properties; setters store, mark the field modified and do the change
  // behaviour of each.
  int tipo() const { return design_.tipo; }
  void set_tipo(int tipo);
  int lunghezza() const { return design_.lunghezza; }
  void set_lunghezza(int length);
  int decimali() const { return design_.decimali; }
  void set_decimali(int decimals);
  const std::string& picture() const { return design_.picture; }
  void set_picture(std::string picture);
  bool obbligatorio() const { return design_.obbligatorio; }
  void set_obbligatorio(bool on);
  const std::string& range() const { return design_.range; }
  void set_range(std::string range);
  int perc_stat() const { return design_.perc_stat; }
  void set_perc_stat(int percent);
  const std::string& codice() const { return design_.codice; }
  void set_codice(std::string columns);
  const std::string& decodifica() const { return design_.decodifica; }
  void set_decodifica(std::string columns);
  const std::string& nome() const { return design_.nome; }
  void set_nome(std::string column);
  bool maiuscolo() const { return design_.maiuscolo; }
  void set_maiuscolo(bool on);
  const std::string& default_text() const { return design_.default_text; }
  void set_default_text(std::string text);
  const std::string& ordinamento() const { return design_.ordinamento; }
  void set_ordinamento(std::string mark);
  bool auto_complete() const { return design_.auto_complete; }
  void set_auto_complete(bool on);
  // A whole number that names something (a code, an id, a year, a document
  // number) rather than counts it: shown without thousands points, as the
  // clerk types and reads it. A lookup field's code is always one. Set by
  // the host's form definition; not a stored property.
  bool identifier() const { return identifier_ || !design_.codice.empty(); }
  void set_identifier(bool on) { identifier_ = on; }

  const controls::FormValue& valore() const { return valore_; }
  void set_valore(controls::FormValue value);
  const std::string& input() const { return input_; }
  void set_input(std::string text);
  const std::string& valdecod() const { return valdecod_; }
  void set_valdecod(std::string text);
  int stato() const { return stato_; }
  void set_stato(int stato);
  const std::string& ricerca() const { return ricerca_; }
  void set_ricerca(std::string text);

  // Read-only, and the description covers the whole field.
  bool display_only() const { return design_.perc_stat >= 100; }
  // Where the description part starts, in twips from the field's left.
  int decode_label_left() const;
  // What the description part shows: `valdecod`, or the display text when
  // it covers the field and has none.
  const std::string& decode_text() const;
  // Set by each change of a stored property; the host saves and clears it.
  bool modified() const { return modified_; }
  void clear_modified() { modified_ = false; }

  // Methods.
  // Moves the selection by (start, end) and brings the caret into view.
  void sel(int start_delta, int end_delta);
  // Puts the text into the edit and validates it, without formatting.
  bool valida_input(std::string text);
  // Checks the edit's text by kind, mandatory and range; on success stores
  // `Valore` and rebuilds `Ricerca`, on failure reports by mode.
  bool validate_input();
  // The edit holds text typed since the field last validated it or showed
  // its own text.
  bool has_unvalidated_text() const { return text() != settled_text_; }
  // Shows a value in display form and rebuilds `Input` and `Ricerca`.
  void format_value(const controls::FormValue& value);
  std::string build_search_text() const;
  // The about box: the control's name and version.
  void about_box();

  // Pasted text goes through the field's rules as typed text does: the
  // key filter, upper-casing and completion.
  void paste() override;
  // The context menu's own commands.
  void toggle_sort(char mark);
  void toggle_mode(int mode);
  void toggle_print_exclusion();
  // Opens the context menu through the program's pop-up service; nothing for
  // a display-only field.
  void open_context_menu();
  // The menu last opened, for the backends and tests.
  forms::MenuItem* context_menu() const { return menu_.get(); }

  // Raised on leaving the field when a lookup is due, with `Codice` and
  // `Decodifica`.
  std::function<void(const std::string& codice, const std::string& decodifica)> on_richiesta_dati;

  // The control's own work.
  void default_key_press(int character) override;
  void own_focus_gained() override;
  void own_focus_lost() override;
  bool own_leave_by_click() override;
  void own_mouse_down(forms::MouseButton button, int shift, int x, int y) override;

 private:
  // The key pre-filter: true consumes the key; Enter becomes Tab.
  bool preview_key(int& key, int shift);
  // The key filter by kind for a key that types a character at the caret.
  bool admits_typed_key(int key, bool shift_down);
  // A typed or pasted character: upper-cased by kind, put in, completed.
  void enter_character(int character);
  void change_mode(int stato);
  void report_failure(int code);
  void mark_modified() { modified_ = true; }
  void show_text(std::string text);

  FieldSharedState& shared_;
  FieldProperties design_;
  controls::FormValue valore_;
  std::string input_;
  std::string valdecod_;
  std::string display_;
  int stato_ = mode::kNormal;
  bool identifier_ = false;
  std::string ricerca_;
  int decimal_separator_pos_ = 0;
  bool modified_ = false;
  std::string settled_text_;  // the edit's text when last validated or shown
  std::unique_ptr<forms::MenuItem> menu_;
};

}  // namespace brenvox::fendrix
