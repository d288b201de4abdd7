// The text box model: one line of Windows-1252 text edited by overwriting the
// selection, with a caret (SelStart), a selection (SelLength), a length limit,
// read-only mode and a password character for display.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/control.h"

namespace brenvox::forms {

class TextBox : public Control {
 public:
  TextBox(Form& form, std::string name, int index = kNoIndex);

  const std::string& text() const { return text_; }
  // Raises Change when the text differs; the caret goes to the start.
  void set_text(std::string text);
  int max_length() const { return max_length_; }  // 0: no limit
  void set_max_length(int n) { max_length_ = n; }
  bool locked() const { return locked_; }
  void set_locked(bool on) { locked_ = on; }
  char password_char() const { return password_char_; }
  void set_password_char(char c) { password_char_ = c; changed(); }
  // What the screen shows: the text, or the password character for each one.
  std::string display_text() const;

  int sel_start() const { return sel_start_; }
  int sel_length() const { return sel_length_; }
  // Both are clamped into the text.
  void set_sel_start(int position);
  void set_sel_length(int length);
  void select_all();
  std::string sel_text() const;
  // Replaces the selection with text (within the limit) and raises Change.
  void replace_selection(std::string_view text);
  // What a person's edit in a widget that edits itself (a paste, an undo)
  // left: the text, raising Change when it differs, and the selection.
  void edited_by_person(std::string text, int sel_start, int sel_length);

  // The editing commands of every desktop's edits, also reached by keys:
  // Ctrl+C or Ctrl+Insert, Ctrl+X or Shift+Delete, Ctrl+V or Shift+Insert,
  // Ctrl+Z, Ctrl+A. A password box gives nothing to the clipboard.
  void copy();
  void cut();
  void erase_selection();
  // Puts the clipboard's first line in place of the selection.
  virtual void paste();
  // Brings back the text before the last edit.
  void undo();
  // An edit the widget made by itself (a paste, its own undo): the text
  // before it is what undo brings back.
  void note_person_edit(std::string text_before) { undo_text_ = std::move(text_before); }

  bool default_key_down(int key, int shift) override;
  void default_key_press(int character) override;

 protected:
  // The first line of the clipboard's text, if it holds any.
  std::optional<std::string> clipboard_line() const;
  void snapshot_for_undo() { undo_text_ = text_; }

 private:
  void set_text_keeping_caret(std::string text, int caret);
  std::string undo_text_;
  std::string text_;
  int max_length_ = 0;
  bool locked_ = false;
  char password_char_ = 0;
  int sel_start_ = 0;
  int sel_length_ = 0;
};

}  // namespace brenvox::forms
