// Which keys a field of each kind admits, before the edit sees them: digits
// for dates and times, a number's sign and one decimal point, letters and
// digits at their places in a fiscal code. Pure rules over the field's state
// at the key; the field model applies the verdict.
#pragma once

#include <string_view>

namespace brenvox::fendrix {

struct KeyContext {
  int tipo = 0;
  int stato = 1;
  int decimali = 0;
  bool shift_down = false;
  std::string_view input;  // the edit's text
  int position = 0;        // the selection's start
  // Where the decimal separator was typed, -1 for nowhere; an admitted point
  // records its position here.
  int* decimal_separator_pos = nullptr;
};

bool is_digit_key(int key);

// True when the key may reach the edit.
bool admits_key(const KeyContext& context, int key);

}  // namespace brenvox::fendrix
