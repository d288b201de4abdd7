/*
 * Carries a field's text from typing, pasting or assignment through validate_input into valore_,
 * and from there back to the edit through format_value. On focus the edit shows the canonical
 * input_; on leaving it shows the display text, and a changed value may raise on_richiesta_dati.
 * The completion history, the value at focus and the flags for a pending lookup and a running
 * check live in shared_, a reference to state that must outlive the field. The search text
 * ricerca_ is derived from the template, the edit's text and the value, so it is built after those
 * are set.
 */
#include "controls/inputfield/input_field.h"

#include <algorithm>
#include <utility>

#include "controls/inputfield/display_format.h"
#include "controls/inputfield/field_label.h"
#include "controls/inputfield/field_rules.h"
#include "controls/inputfield/key_filter.h"
#include "controls/inputfield/number_text.h"
#include "controls/inputfield/search_text.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace brenvox::fendrix {

namespace vk = forms::vk;
using controls::FormValue;

namespace {

constexpr int kF3 = vk::kF1 + 2;
constexpr int kApps = 93;  // the context-menu key

bool is_compared_kind(int tipo) { return tipo == kind::kDate || tipo == kind::kNumber; }

void remove_operators(std::string& text) { std::erase_if(text, [](char c) { return c == '<' || c == '>'; }); }

// A lower-case Windows-1252 letter goes to the capital 32 codes below it
// ("à" to "À"); letters whose capital lies elsewhere, and "÷", stay.
int field_upper(int c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  return c;
}

forms::Rgb rgb_of(OleColor color, forms::Rgb fallback) {
  if (color & 0x80000000u) return fallback;  // a system colour: the platform's own
  // Red is the lowest byte: 0x000FFFFF gives red 255, green 255 and blue 15.
  return {std::uint8_t(color & 0xFF), std::uint8_t((color >> 8) & 0xFF), std::uint8_t((color >> 16) & 0xFF)};
}

forms::Font font_of(const FieldFont& font) {
  return {font.name, float(font.size) / 10000.0f, font.weight >= 700};
}

}  // namespace

InputField::InputField(forms::Form& form, std::string name, int index, FieldSharedState& shared)
    : TextBox(form, std::move(name), index), shared_(shared) {
  // The history is shared, so building a field also drops entries that other fields on the same
  // state have offered.
  shared_.history.clear();
  key_preview = [this](int& key, int shift) { return preview_key(key, shift); };
  load_design(design_);
  // Cleared last, because applying a default text goes through set_input, which marks the field
  // modified.
  modified_ = false;
}

void InputField::load_design(const FieldProperties& design) {
  design_ = design;
  set_max_length(design_.lunghezza);
  set_locked(display_only());
  set_fore_color(rgb_of(design_.fore_color, forms::colors::kBlack));
  set_back_color(rgb_of(design_.back_color, forms::colors::kWhite));
  set_font(font_of(design_.font));
  changed();
  apply_default();
}

void InputField::apply_default() {
  // A leading "-" is the print exclusion mark set by toggle_print_exclusion, so such a text is not
  // entered as a value. A field with lookup columns in codice takes no default either.
  if (design_.default_text.empty() || !design_.codice.empty() || design_.default_text.front() == '-') return;
  set_input(design_.default_text);
}

// Neither the value nor the shown text is redone here; the new kind takes effect at the next check
// or formatting.
void InputField::set_tipo(int tipo) {
  design_.tipo = tipo;
  mark_modified();
}

void InputField::set_lunghezza(int length) {
  design_.lunghezza = length;
  set_max_length(length);
  mark_modified();
}

void InputField::set_decimali(int decimals) {
  design_.decimali = decimals;
  mark_modified();
}

void InputField::set_picture(std::string picture) {
  design_.picture = std::move(picture);
  mark_modified();
}

void InputField::set_obbligatorio(bool on) {
  design_.obbligatorio = on;
  mark_modified();
}

void InputField::set_range(std::string range) {
  design_.range = std::move(range);
  mark_modified();
}

void InputField::set_perc_stat(int percent) {
  design_.perc_stat = std::int16_t(percent);
  set_locked(display_only());
  mark_modified();
  changed();
}

void InputField::set_codice(std::string columns) {
  design_.codice = std::move(columns);
  mark_modified();
}

void InputField::set_decodifica(std::string columns) {
  design_.decodifica = std::move(columns);
  mark_modified();
}

void InputField::set_nome(std::string column) {
  design_.nome = std::move(column);
  mark_modified();
}

void InputField::set_maiuscolo(bool on) {
  design_.maiuscolo = on;
  mark_modified();
}

void InputField::set_default_text(std::string text) {
  design_.default_text = std::move(text);
  mark_modified();
}

void InputField::set_ordinamento(std::string mark) {
  design_.ordinamento = std::move(mark);
  mark_modified();
}

void InputField::set_auto_complete(bool on) {
  design_.auto_complete = on;
  mark_modified();
}

// An assigned value is formatted without being checked. It also requests a lookup, so leaving the
// field can raise on_richiesta_dati even if the person typed nothing.
void InputField::set_valore(FormValue value) {
  valore_ = std::move(value);
  mark_modified();
  shared_.lookup_pending = true;
  format_value(valore_);
}

void InputField::set_input(std::string text) {
  input_ = text;
  mark_modified();
  show_text(std::move(text));
  if (validate_input()) {
    // The accepted value becomes the one to compare with on leaving, so an assignment by itself
    // does not count as a change there.
    shared_.focus_value = valore_;
  } else {
    input_.clear();
  }
}

void InputField::set_valdecod(std::string text) {
  valdecod_ = std::move(text);
  mark_modified();
  changed();
}

void InputField::set_stato(int stato) {
  stato_ = stato;
  mark_modified();
  change_mode(stato);
}

void InputField::set_ricerca(std::string text) {
  ricerca_ = std::move(text);
  mark_modified();
}

// The decode part takes perc_stat percent at the right: 30 in a field 4000 wide starts it at 70 *
// 4000 / 100 = 2800.
int InputField::decode_label_left() const { return (100 - design_.perc_stat) * bounds().width / 100; }

const std::string& InputField::decode_text() const {
  return display_only() && valdecod_.empty() ? display_ : valdecod_;
}

// Both ends are read before the start moves, as moving it can alter the selection. The length then
// uses the start the edit really took and is never negative: a caret at 3 with both deltas 1 ends
// at 4 with length 0.
void InputField::sel(int start_delta, int end_delta) {
  const int start = sel_start() + start_delta;
  const int end = sel_start() + sel_length() + end_delta;
  set_sel_start(start);
  set_sel_length(std::max(0, end - sel_start()));
}

bool InputField::valida_input(std::string text) {
  show_text(std::move(text));
  return validate_input();
}

bool InputField::validate_input() {
  // While this is set, own_focus_gained starts no second check, for instance when focus moves
  // around a message box.
  shared_.validation_in_progress = true;
  const std::string typed = text();
  input_ = typed;
  // Search mode: a leading comparison goes into the template's "=".
  char taken = 0;
  if (stato_ == mode::kSearch && is_compared_kind(design_.tipo)) {
    // Operators of an earlier search are dropped first, so that comparisons do not pile up in the
    // template.
    remove_operators(design_.picture);
    if (!input_.empty() && (input_.front() == '<' || input_.front() == '>')) {
      taken = input_.front();
      // With the template "x=y", typing "<100" makes it "x<=y" and leaves "100" for the checks. A
      // template without "=", or starting with it, takes no operator.
      const std::size_t equals = design_.picture.find('=');
      if (equals != std::string::npos && equals > 0) design_.picture.insert(equals, 1, taken);
      input_.erase(0, 1);
    }
  }
  // A refused text stays typed, not settled: leaving checks it again.
  const auto finish = [this, &typed](bool passed) {
    // Every return below goes through here; a path around it would leave the shared flag set and
    // keep later focus gains from validating.
    shared_.validation_in_progress = false;
    if (passed) {
      settled_text_ = typed;
    } else {
      input_ = typed;
    }
    return passed;
  };
  // Tested after the operator is taken off, so a lone "<" in a mandatory field counts as empty.
  if (input_.empty() && design_.obbligatorio) {
    report_failure(failure::kMandatory);
    return finish(false);
  }
  const int this_year = form().app().clock().local_now().tm_year + 1900;
  InputReading reading = read_input(design_.tipo, input_, this_year);
  if (reading.failure != failure::kNone) {
    report_failure(reading.failure);
    return finish(false);
  }
  if (!range_accepts(design_.tipo, design_.range, input_, this_year)) {
    report_failure(failure::kRange);
    return finish(false);
  }
  // The value changes only once all checks have passed, so a refused text leaves the previous one
  // in place. The search text needs the new value and an input_ without its operator, which is
  // therefore put back last.
  valore_ = std::move(reading.value);
  ricerca_ = build_search_text();
  if (taken) input_.insert(input_.begin(), taken);
  return finish(true);
}

// The refused text stays in the edit, so the person corrects it rather than
// typing it all again.
void InputField::report_failure(int code) {
  // Only a positive mode shows a box. Otherwise the code replaces the mode, and being negative it
  // keeps later failures silent too.
  if (stato_ > mode::kSearch) {
    std::string message = failure_message(code, design_.tipo);
    // These two say nothing of the field, which the person must find.
    if (code == failure::kMandatory || code == failure::kRange) {
      if (const std::string label = field_label(*this); !label.empty()) message += ": " + label;
    }
    form().app().boxes().show({message, form().app().title(), MsgIcon::none, MsgButtons::ok});
    stato_ = mode::kNormal;
  } else {
    stato_ = code;
  }
}

void InputField::change_mode(int stato) {
  if (stato == mode::kNormal) {
    // Operators go before the search text is built, or a comparison from search mode would remain
    // in it.
    remove_operators(design_.picture);
    ricerca_ = build_search_text();
    set_lunghezza(design_.lunghezza - 1);
  } else if (stato == mode::kSearch) {
    set_lunghezza(design_.lunghezza + 1);  // room for the comparison
  }
}

void InputField::format_value(const FormValue& value) {
  std::string shown;
  const WholeDigits whole = identifier() ? WholeDigits::plain : WholeDigits::grouped;
  if (auto texts = texts_of_value(design_.tipo, design_.decimali, value, whole)) {
    input_ = std::move(texts->input);
    shown = std::move(texts->display);
    // In search mode the template's comparison returns to both texts: 100 with "x<=y" shows as
    // "<100". If the template holds both signs, "<" is used.
    const bool has_less = design_.picture.find('<') != std::string::npos;
    if (is_compared_kind(design_.tipo) && stato_ == mode::kSearch &&
        (has_less || design_.picture.find('>') != std::string::npos)) {
      const char comparison = has_less ? '<' : '>';
      input_.insert(input_.begin(), comparison);
      shown.insert(shown.begin(), comparison);
    }
  }
  display_ = shown;
  show_text(std::move(shown));
  // Must follow show_text, because the search text is built from what the edit holds.
  ricerca_ = build_search_text();
}

std::string InputField::build_search_text() const {
  const auto number = controls::to_number(valore_);
  // A value that is no number is passed on as 0.
  const std::string number_value = canonical_number(number.value_or(0.0), design_.decimali);
  return fendrix::build_search_text(
      {design_.picture, text(), input_, design_.nome, design_.tipo, stato_, number_value});
}

void InputField::about_box() {
  form().app().boxes().show({"Fendrix Control, Version 1.0\nCampo di immissione formattato dei moduli.",
                             "About Fendrix Control", MsgIcon::information, MsgButtons::ok});
}

void InputField::show_text(std::string text) {
  set_text(std::move(text));
  // Read back from the edit, so that later comparisons use what it really holds, whatever set_text
  // made of the argument.
  settled_text_ = this->text();
}

void InputField::paste() {
  if (locked()) return;
  auto line = clipboard_line();
  if (!line) return;
  std::string before = text();
  // Each character passes the same filter as a typed one, and refused ones are dropped while the
  // rest go in. input_ is refreshed on each pass because the filter judges against the text so
  // far.
  for (const char c : *line) {
    const auto character = static_cast<unsigned char>(c);
    const forms::KeyStroke stroke = forms::key_of_character(character);
    input_ = text();
    if (stroke.key && admits_typed_key(stroke.key, stroke.shift & forms::kShiftMask)) enter_character(character);
  }
  note_person_edit(std::move(before));
}

void InputField::toggle_sort(char mark) {
  // Choosing the current mark again clears it to a blank, not to an empty text.
  design_.ordinamento = design_.ordinamento == std::string(1, mark) ? " " : std::string(1, mark);
  mark_modified();
}

void InputField::toggle_mode(int chosen) {
  // Choosing the mode the field is in switches to the other one; from a
  // failure code it goes to the chosen one.
  const int other = chosen == mode::kNormal ? mode::kSearch : mode::kNormal;
  set_stato(stato_ == chosen ? other : chosen);
}

void InputField::toggle_print_exclusion() {
  // The host's own mark: the design is not marked modified.
  if (!design_.default_text.empty() && design_.default_text.front() == '-') {
    design_.default_text.erase(0, 1);
  } else {
    design_.default_text.insert(design_.default_text.begin(), '-');
  }
}

// True swallows the key. It is passed by reference so that Return can go on as Tab and move to the
// next field.
bool InputField::preview_key(int& key, int shift) {
  const bool shift_down = shift & forms::kShiftMask;
  if ((key == vk::kF10 && shift_down) || key == kApps) {
    open_context_menu();
    return true;
  }
  input_ = text();
  const int start = sel_start();
  const int end = sel_start() + sel_length();
  int& pos = decimal_separator_pos_;
  // In a display-only field every key but those for the context menu becomes Tab.
  if (display_only()) key = vk::kTab;
  switch (key) {
    case vk::kReturn:
      key = vk::kTab;
      [[fallthrough]];
    case vk::kTab:
    case vk::kUp:
    case vk::kDown:
      // A failed check swallows the key, which keeps the person in the field.
      return !validate_input();
    case vk::kShift:
    case vk::kCapital:
    case vk::kEnd:
    case vk::kNumLock:
      return false;
    case vk::kLeft:
    case vk::kRight:
      if (shift_down) return false;
      // The whole selection shifts by one instead of collapsing: 2 to 5 becomes 1 to 4 on Left.
      // With Shift held the edit extends it by its own rules.
      sel(key == vk::kLeft ? -1 : 1, key == vk::kLeft ? -1 : 1);
      return true;
    case vk::kBack:
      // The remembered separator is forgotten when it is erased, -1 meaning none: with the caret
      // at 4, Backspace removes a separator at 3.
      if ((start <= pos && pos <= end) || pos == start - 1) pos = -1;
      return false;
    case vk::kDelete:
      if ((start <= pos && pos <= end) || pos == start + 1) pos = -1;
      return false;
    default:
      if (key >= kF3 && key <= vk::kF10) return false;
      // Ctrl with a letter edits by the desktop's rules (the clipboard,
      // undo) or is a menu's shortcut; what it pastes is filtered.
      if ((shift & (forms::kCtrlMask | forms::kAltMask)) == forms::kCtrlMask && key >= vk::kA && key < vk::kA + 26) {
        return false;
      }
      return !admits_typed_key(key, shift_down);
  }
}

bool InputField::admits_typed_key(int key, bool shift_down) {
  const int start = sel_start();
  int& pos = decimal_separator_pos_;
  // A typed character replaces the selection, so a separator inside it no longer counts and a new
  // one can be admitted. Callers must have brought input_ up to date.
  if (start <= pos && pos <= start + sel_length()) pos = -1;
  return admits_key({design_.tipo, stato_, design_.decimali, shift_down, input_, start, &pos}, key);
}

void InputField::default_key_press(int character) {
  if (character < 32 && character != forms::ch::kBackspace) {
    TextBox::default_key_press(character);  // the clipboard and undo
    return;
  }
  enter_character(character);
}

void InputField::enter_character(int character) {
  if (design_.tipo == kind::kFiscalCode || (design_.tipo == kind::kText && design_.maiuscolo)) {
    character = field_upper(character);
  }
  TextBox::default_key_press(character);
  if (design_.tipo != kind::kText || !design_.auto_complete) return;
  input_ = text();
  const int typed = int(input_.size());
  set_sel_start(sel_start());
  // After "RO" with "ROMA" in the history, the edit shows "ROMA" with "MA" selected, so the next
  // key types over the proposal. input_ still holds only "RO".
  if (const std::string* entry = shared_.history.completion(input_)) {
    set_text(*entry);
    set_sel_start(typed);
    set_sel_length(int(entry->size()) - typed);
  }
}

void InputField::own_focus_gained() {
  show_text(input_);
  // The check makes the value on entry the one own_focus_lost compares with. An empty or refused
  // text, or a check already running, leaves an empty value to compare with.
  if (!input_.empty() && !shared_.validation_in_progress && validate_input()) {
    shared_.focus_value = valore_;
  } else {
    input_.clear();
    shared_.focus_value = FormValue();
  }
  select_all();
}

void InputField::own_focus_lost() {
  if (shared_.focus_value != valore_) {
    shared_.lookup_pending = true;
    shared_.focus_value = valore_;
    // Offered before format_value below rewrites input_.
    if (design_.tipo == kind::kText && design_.auto_complete) shared_.history.offer(input_);
  }
  format_value(valore_);
  if (shared_.lookup_pending && !design_.codice.empty() && !design_.decodifica.empty()) {
    // Cleared before the call, so a set_valore inside the handler can request a lookup of its own
    // without having it wiped.
    shared_.lookup_pending = false;
    if (on_richiesta_dati && !form().app().ended()) on_richiesta_dati(design_.codice, design_.decodifica);
  }
}

// A text already settled is not checked again.
bool InputField::own_leave_by_click() { return !has_unvalidated_text() || validate_input(); }

void InputField::own_mouse_down(forms::MouseButton button, int, int, int) {
  if (button == forms::MouseButton::right) open_context_menu();
}

}  // namespace brenvox::fendrix
