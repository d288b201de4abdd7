/*
 * Applies single keys to an eight-character date text so that its slashes stay in place. Digits
 * and Backspace go through DateMaskKeyPress, arrows and Delete through DateMaskKeyDown; both
 * change the field passed in and answer whether the key is dealt with. The caret counts the
 * characters to its left while positions start at 1, so the character just before the caret is at
 * position caret.
 */
#include "fiscalcode/date_mask.h"

#include "platform/forms/keys.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr int kMaskLength = 8;

bool is_separator(const std::string& text, int position) {  // 1-based
  return position >= 1 && position <= int(text.size()) && text[std::size_t(position - 1)] == '/';
}

bool whole_text_selected(const MaskedField& field) {
  return field.selected > 0 && field.caret == 0 && field.selected >= int(field.text.size());
}

void restore_from(MaskedField& field, int position, std::string_view mask) {  // 1-based, to the end
  for (int p = position; p <= int(field.text.size()) && p <= int(mask.size()); ++p) {
    field.text[std::size_t(p - 1)] = mask[std::size_t(p - 1)];
  }
}

void to_blank_mask(MaskedField& field, std::string_view mask) {
  field.text = std::string(mask);
  field.caret = 0;
  field.selected = 0;
}

}  // namespace

MaskKeyResult DateMaskKeyPress(MaskedField& field, int character, std::string_view mask) {
  if (character == ch::kBackspace) {
    if (whole_text_selected(field)) {
      to_blank_mask(field, mask);
      return MaskKeyResult::consumed;
    }
    if (field.caret == 0) return MaskKeyResult::consumed;
    int p = field.caret;  // the position before the caret, 1-based
    // Backspace after a slash erases the digit before it: 12/05/80 with the caret at 3 becomes
    // 10/05/80 with the caret at 1.
    if (is_separator(field.text, p)) --p;
    if (p >= 1) {
      field.text[std::size_t(p - 1)] = '0';
      field.caret = p - 1;
    }
    field.selected = 0;
    return MaskKeyResult::consumed;
  }
  if (character >= '0' && character <= '9') {
    // The cap makes a digit typed at the very end overwrite the last position.
    int p = std::min(field.caret + 1, kMaskLength);
    if (is_separator(field.text, p)) ++p;
    if (p > int(field.text.size())) return MaskKeyResult::consumed;
    // A selection blanks everything from here to the end of the mask, even beyond its own end,
    // before the digit goes in.
    if (field.selected > 0) restore_from(field, p, mask);
    field.text[std::size_t(p - 1)] = char(character);
    field.caret = p;
    if (is_separator(field.text, p + 1)) field.caret = p + 1;
    field.selected = 0;
    return MaskKeyResult::consumed;
  }
  return MaskKeyResult::refused;
}

MaskKeyResult DateMaskKeyDown(MaskedField& field, int key, std::string_view mask) {
  switch (key) {
    case vk::kUp:
    case vk::kDown:
      return MaskKeyResult::consumed;
    case vk::kLeft:
    case vk::kRight: {
      const int step = key == vk::kLeft ? -1 : 1;
      int p = field.caret + step;
      // Moves to either end of the text are left to the text box itself.
      if (p < 1 || p >= kMaskLength) return MaskKeyResult::passed;
      const std::string& t = field.text;
      if (p - 1 < int(t.size()) && t[std::size_t(p - 1)] == ' ') {
        // Never past the first position still to be filled.
        const auto blank = t.find(' ');
        p = int(blank);
      } else if (is_separator(t, p + 1)) {
        // A second step in the same direction keeps the caret from stopping before a slash: Right
        // from 1 goes to 3, Left from 3 goes to 1.
        p += step;
      }
      field.caret = p;
      field.selected = 0;
      return MaskKeyResult::consumed;
    }
    case vk::kDelete: {
      if (whole_text_selected(field)) {
        to_blank_mask(field, mask);
        return MaskKeyResult::consumed;
      }
      if (field.caret >= int(field.text.size())) return MaskKeyResult::consumed;
      if (field.selected > 0) {
        restore_from(field, field.caret + 1, mask);
      } else {
        // The caret stays put while a slash after it is skipped: at caret 2, 12/11/80 becomes
        // 12/01/80.
        int p = field.caret + 1;
        if (is_separator(field.text, p)) ++p;
        if (p <= int(field.text.size())) field.text[std::size_t(p - 1)] = '0';
      }
      field.selected = 0;
      return MaskKeyResult::consumed;
    }
    default:
      return MaskKeyResult::passed;
  }
}

}  // namespace brenvox::nerbal
