// The date mask and the code field's filter, key by key, as tables.
#include "fiscalcode/date_mask.h"

#include <gtest/gtest.h>

#include "fiscalcode/code_filter.h"
#include "platform/forms/keys.h"

namespace brenvox::nerbal::date_mask_test {
namespace {

using namespace brenvox::forms;

// One key applied to one field state. A MaskedField is given as its text, the caret position from
// 0 to 8, and the length of the selection.
struct MaskCase {
  const char* what;
  MaskedField before;
  bool key_down;  // a navigation key rather than a character
  int key;
  MaskedField after;
  MaskKeyResult result;
};

TEST(DateMask, KeysChangeTheFieldAsTheMaskSays) {
  // Separators sit at positions 2 and 5 and are never overwritten. A digit typed at caret 2
  // therefore lands at 3 and leaves the caret at 4, turning 12/05/60 into 12/95/60. Typing over a
  // selection first blanks the digits from its start to the end, so '1' at 3 gives "12/1 /  ".
  // Backspace and delete without a selection write 0 instead of closing the gap, which keeps the
  // text eight characters long.
  const MaskCase cases[] = {
      {"first digit over a selected blank mask", {"  /  /  ", 0, 8}, false, '1', {"1 /  /  ", 1, 0}, MaskKeyResult::consumed},
      {"second digit skips the separator", {"1 /  /  ", 1, 0}, false, '2', {"12/  /  ", 3, 0}, MaskKeyResult::consumed},
      {"a digit before a separator fills the next place", {"12/05/60", 2, 0}, false, '9', {"12/95/60", 4, 0}, MaskKeyResult::consumed},
      {"the last digit stays at the end", {"12/05/6 ", 7, 0}, false, '0', {"12/05/60", 8, 0}, MaskKeyResult::consumed},
      {"a digit with a selection restores the rest", {"12/05/60", 3, 2}, false, '1', {"12/1 /  ", 4, 0}, MaskKeyResult::consumed},
      {"backspace writes a zero", {"12/05/60", 8, 0}, false, ch::kBackspace, {"12/05/60", 7, 0}, MaskKeyResult::consumed},
      {"backspace steps over a separator", {"12/05/00", 6, 0}, false, ch::kBackspace, {"12/00/00", 4, 0}, MaskKeyResult::consumed},
      {"backspace at the start does nothing", {"12/05/60", 0, 0}, false, ch::kBackspace, {"12/05/60", 0, 0}, MaskKeyResult::consumed},
      {"backspace over the whole text blanks it", {"12/05/60", 0, 8}, false, ch::kBackspace, {"  /  /  ", 0, 0}, MaskKeyResult::consumed},
      {"a letter is refused", {"12/05/60", 2, 0}, false, 'a', {"12/05/60", 2, 0}, MaskKeyResult::refused},
      {"up is swallowed", {"12/05/60", 2, 0}, true, vk::kUp, {"12/05/60", 2, 0}, MaskKeyResult::consumed},
      {"right skips a separator", {"12/05/60", 1, 0}, true, vk::kRight, {"12/05/60", 3, 0}, MaskKeyResult::consumed},
      {"left skips a separator", {"12/05/60", 4, 0}, true, vk::kLeft, {"12/05/60", 3, 0}, MaskKeyResult::consumed},
      {"right never passes the first blank", {"1 /  /  ", 1, 0}, true, vk::kRight, {"1 /  /  ", 1, 0}, MaskKeyResult::consumed},
      {"right at the end is a plain text box's", {"12/05/60", 7, 0}, true, vk::kRight, {"12/05/60", 7, 0}, MaskKeyResult::passed},
      {"delete zeroes the digit after the caret", {"12/05/60", 0, 0}, true, vk::kDelete, {"02/05/60", 0, 0}, MaskKeyResult::consumed},
      {"delete before a separator zeroes past it", {"12/05/60", 2, 0}, true, vk::kDelete, {"12/05/60", 2, 0}, MaskKeyResult::consumed},
      {"delete with a selection restores to the end", {"12/05/60", 3, 1}, true, vk::kDelete, {"12/  /  ", 3, 0}, MaskKeyResult::consumed},
      {"delete at the end does nothing", {"12/05/60", 8, 0}, true, vk::kDelete, {"12/05/60", 8, 0}, MaskKeyResult::consumed},
      {"home is a plain text box's", {"12/05/60", 4, 0}, true, vk::kHome, {"12/05/60", 4, 0}, MaskKeyResult::passed},
  };
  for (const MaskCase& c : cases) {
    // Works on a copy, because the mask functions change the field in place.
    MaskedField field = c.before;
    MaskKeyResult result = c.key_down ? DateMaskKeyDown(field, c.key) : DateMaskKeyPress(field, c.key);
    // In the refused and passed rows, after repeats before: the mask must leave the field alone
    // when it does not handle the key.
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(field.text, c.after.text) << c.what;
    EXPECT_EQ(field.caret, c.after.caret) << c.what;
  }
}

TEST(DateMask, DeleteBeforeASeparatorZeroesTheDigitPastIt) {
  MaskedField field{"12/05/60", 2, 0};
  DateMaskKeyDown(field, vk::kDelete);
  EXPECT_EQ(field.text, "12/05/60");  // position 4 held "0" already
  // With 9 at position 3 the change becomes visible: delete at caret 2 skips the separator and
  // turns 95 into 05.
  field = {"12/95/60", 2, 0};
  DateMaskKeyDown(field, vk::kDelete);
  EXPECT_EQ(field.text, "12/05/60");
}

TEST(CodeFilter, AcceptsTheClassThatMayComeNext) {
  // The number of characters already typed decides which class may follow. For a fiscal code that
  // is letters at 0 to 5, digits at 6 and 7, a letter at 8, digits at 9 and 10, a letter at 11,
  // digits at 12 to 14 and a letter at 15. So after VRDNNA, six characters, '6' is accepted and
  // 'A' is not. A leading digit makes the field a VAT number, digits only, and full after 11.
  // Lower-case letters count as letters.
  struct Case {
    const char* typed;
    char next;
    bool accepted;
  } const cases[] = {
      {"", 'a', true},         {"", '7', true},          {"", '-', false},
      {"VRDNN", 'a', true},    {"VRDNNA", 'A', false},   {"VRDNNA", '6', true},
      {"VRDNNA60", 'c', true}, {"VRDNNA60C", 'C', false}, {"VRDNNA60C45", 'i', true},
      {"VRDNNA60C45I13", '8', true}, {"VRDNNA60C45I138", 'E', true}, {"VRDNNA60C45I138", '1', false},
      {"VRDNNA60C45I138E", 'A', false},
      {"0", '1', true},        {"0", 'A', false},        {"0123456789", '0', true},
      {"01234567890", '1', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeFilterAccepts(c.typed, static_cast<unsigned char>(c.next)), c.accepted)
        << '"' << c.typed << "\" then " << c.next;
  }
  // The first character alone sets the limit: a digit selects the VAT number's length, a letter
  // the fiscal code's.
  EXPECT_EQ(CodeFieldLimit("0"), kVatNumberLength);
  EXPECT_EQ(CodeFieldLimit("V"), kFiscalCodeLength);
}

}  // namespace
}  // namespace brenvox::nerbal::date_mask_test
