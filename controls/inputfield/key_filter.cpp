#include "controls/inputfield/key_filter.h"

#include "controls/inputfield/field_properties.h"
#include "platform/forms/keys.h"

namespace brenvox::fendrix {

namespace vk = forms::vk;

namespace {

// In search mode the key beside the left Shift types the comparison, first.
bool is_operator_key(const KeyContext& c, int key) {
  return key == vk::kOem102 && c.stato == mode::kSearch && c.position == 0;
}

bool admits_number_key(const KeyContext& c, int key) {
  // The comma is the Italian decimal sign, as the keypad's point types it.
  const bool point =
      key == vk::kDecimal || ((key == vk::kPeriod || key == vk::kOemComma) && !c.shift_down);
  const bool minus = key == vk::kSubtract || (key == vk::kMinus && !c.shift_down);
  if (!is_digit_key(key) && !point && !minus && !is_operator_key(c, key)) return false;
  if (point) {
    if (*c.decimal_separator_pos >= 0 || c.decimali <= 0) return false;
    *c.decimal_separator_pos = c.position;
  }
  // Normal mode: a sign only first; search mode: also after the operator.
  if (minus && (c.input.find('-') != std::string_view::npos || c.stato + c.position > 1)) return false;
  return true;
}

bool is_letter_key(int key) { return key >= vk::kA && key < vk::kA + 26; }

bool admits_fiscal_code_key(const KeyContext& c, int key) {
  switch (c.position) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8: case 11: case 15:
      return is_letter_key(key);
    case 6: case 7: case 9: case 10: case 12: case 13: case 14:
      return is_digit_key(key);
    default:
      return true;
  }
}

}  // namespace

bool is_digit_key(int key) {
  return (key >= vk::k0 && key <= vk::k0 + 9) || (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9);
}

bool admits_key(const KeyContext& c, int key) {
  switch (c.tipo) {
    case kind::kDate: return is_digit_key(key) || is_operator_key(c, key);
    case kind::kNumber: return admits_number_key(c, key);
    case kind::kFiscalCode: return admits_fiscal_code_key(c, key);
    case kind::kVatNumber:
    case kind::kTimestamp:
    case kind::kTimeHhmm:
    case kind::kTimeHhmmss: return is_digit_key(key);
    default: return true;
  }
}

}  // namespace brenvox::fendrix
