/*
 * Keeps a string with one selected range and carries out typing, deleting and pasting by replacing
 * that range. Key handlers adjust the selection and pass the edit to replace_selection;
 * set_text_keeping_caret stores the result and raises Change if the text differs. Editing commands
 * save the old text first, for a single level of undo. The string calls rely on sel_start_ and
 * sel_length_ staying inside text_.
 */
#include "platform/forms/text_box.h"

#include <algorithm>
#include <utility>

#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace brenvox::forms {

TextBox::TextBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::text_box, std::move(name), index) {}

void TextBox::set_text(std::string text) { set_text_keeping_caret(std::move(text), 0); }

void TextBox::set_text_keeping_caret(std::string text, int caret) {
  // Clamped against the incoming text, so this must run before the move below takes its contents.
  sel_start_ = std::clamp(caret, 0, int(text.size()));
  sel_length_ = 0;
  if (text == text_) {
    changed();
    return;
  }
  text_ = std::move(text);
  changed();
  raise(on_change);
}

std::string TextBox::display_text() const {
  return password_char_ ? std::string(text_.size(), password_char_) : text_;
}

void TextBox::set_sel_start(int position) {
  sel_start_ = std::clamp(position, 0, int(text_.size()));
  sel_length_ = 0;
  changed();
}

void TextBox::set_sel_length(int length) {
  sel_length_ = std::clamp(length, 0, int(text_.size()) - sel_start_);
  changed();
}

void TextBox::select_all() {
  sel_start_ = 0;
  sel_length_ = int(text_.size());
  changed();
}

std::string TextBox::sel_text() const { return text_.substr(std::size_t(sel_start_), std::size_t(sel_length_)); }

// The limit applies to what remains once the selection is taken out. With a limit of 5 and "ell"
// selected in "hello", "ho" remains and room is 3, so "abcd" is cut to "abc"; the text becomes
// "habco" and the caret lands at 1 + 3 = 4.
void TextBox::replace_selection(std::string_view text) {
  std::string next = text_;
  next.erase(std::size_t(sel_start_), std::size_t(sel_length_));
  std::string insert(text);
  if (max_length_ > 0) {
    int room = max_length_ - int(next.size());
    if (room <= 0) return;
    if (int(insert.size()) > room) insert.resize(std::size_t(room));
  }
  next.insert(std::size_t(sel_start_), insert);
  set_text_keeping_caret(std::move(next), sel_start_ + int(insert.size()));
}

void TextBox::edited_by_person(std::string text, int sel_start, int sel_length) {
  // Compared before the move; Change is raised only after the selection is stored, so a handler
  // reads the new text and selection together.
  const bool differs = text != text_;
  text_ = std::move(text);
  sel_start_ = std::clamp(sel_start, 0, int(text_.size()));
  sel_length_ = std::clamp(sel_length, 0, int(text_.size()) - sel_start_);
  changed();
  if (differs) raise(on_change);
}

void TextBox::copy() {
  if (sel_length_ > 0 && !password_char_) form().app().clipboard().set_text(sel_text());
}

void TextBox::cut() {
  // The password test is needed here as well as in copy, or the selection would be erased without
  // reaching the clipboard.
  if (sel_length_ == 0 || password_char_ || locked_) return;
  copy();
  erase_selection();
}

void TextBox::erase_selection() {
  if (locked_) return;
  snapshot_for_undo();
  replace_selection("");
}

std::optional<std::string> TextBox::clipboard_line() const {
  auto text = form().app().clipboard().get_text();
  // Without a line break find_first_of gives npos, the largest value, so min keeps the whole text;
  // "ab\r\ncd" breaks at 2 and becomes "ab".
  if (text) text->resize(std::min(text->size(), text->find_first_of("\r\n")));
  return text;
}

void TextBox::paste() {
  if (locked_) return;
  auto line = clipboard_line();
  if (!line) return;
  snapshot_for_undo();
  replace_selection(*line);
}

void TextBox::undo() {
  if (locked_) return;
  // The current text takes the place of the saved one, so a second undo brings the edit back.
  std::string previous = std::exchange(undo_text_, text_);
  set_text(std::move(previous));
}

bool TextBox::default_key_down(int key, int shift) {
  const bool shift_only = (shift & (kShiftMask | kCtrlMask | kAltMask)) == kShiftMask;
  const bool ctrl_only = (shift & (kShiftMask | kCtrlMask | kAltMask)) == kCtrlMask;
  if (key == vk::kInsert && (ctrl_only || shift_only)) {
    if (ctrl_only) {
      copy();
    } else {
      paste();
    }
    return true;
  }
  if (key == vk::kDelete && shift_only) {
    cut();
    return true;
  }
  const int length = int(text_.size());
  const bool extend = shift & kShiftMask;
  auto move_caret = [&](int to) {
    to = std::clamp(to, 0, length);
    if (extend) {
      int anchor = sel_start_ == to ? sel_start_ + sel_length_ : sel_start_;
      sel_start_ = std::min(anchor, to);
      sel_length_ = std::abs(anchor - to);
    } else {
      sel_start_ = to;
      sel_length_ = 0;
    }
    changed();
  };
  switch (key) {
    // Without Shift, an arrow collapses a selection to the edge on its side: with start 3 and
    // length 2, Left goes to 3 and Right to 5.
    case vk::kLeft: move_caret(sel_length_ && !extend ? sel_start_ : sel_start_ - 1); return true;
    case vk::kRight:
      move_caret(sel_length_ && !extend ? sel_start_ + sel_length_ : sel_start_ + sel_length_ + 1);
      return true;
    case vk::kHome: move_caret(0); return true;
    case vk::kEnd: move_caret(length); return true;
    case vk::kDelete:
      if (locked_) return true;
      snapshot_for_undo();
      if (sel_length_ == 0 && sel_start_ < length) sel_length_ = 1;
      replace_selection("");
      return true;
    default: return false;
  }
}

void TextBox::default_key_press(int character) {
  // Ctrl with a letter types its control character.
  switch (character) {
    case 'A' - '@': select_all(); return;
    case 'C' - '@': copy(); return;
    case 'V' - '@': paste(); return;
    case 'X' - '@': cut(); return;
    case 'Z' - '@': undo(); return;
    default: break;
  }
  if (locked_ || (character < 32 && character != ch::kBackspace)) return;  // Enter, Tab, Esc edit nothing
  snapshot_for_undo();
  if (character == ch::kBackspace) {
    if (sel_length_ == 0) {
      if (sel_start_ == 0) return;
      // Selects the character before the caret so that the common replacement removes it: from
      // caret 3, the character at 2 goes and the caret ends at 2.
      --sel_start_;
      sel_length_ = 1;
    }
    replace_selection("");
    return;
  }
  replace_selection(std::string(1, char(character)));
}

}  // namespace brenvox::forms
