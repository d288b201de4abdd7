// The birth-date field's mask: always "dd/mm/yy" with digits or blanks at
// positions 1, 2, 4, 5, 7 and 8 and "/" at 3 and 6. Entry overwrites, "0" is
// what the erasing keys write, and the caret never stands before a
// separator after a key. The operations work on the field's state alone, so
// that the form and the tests share them.
#pragma once

#include <string>

namespace brenvox::nerbal {

inline constexpr std::string_view kBlankDateMask = "  /  /  ";
inline constexpr std::string_view kErasedDate = "00/00/00";

struct MaskedField {
  std::string text;
  int caret = 0;       // SelStart
  int selected = 0;    // SelLength
  friend bool operator==(const MaskedField&, const MaskedField&) = default;
};

enum class MaskKeyResult {
  consumed,     // the mask handled the key
  passed,       // the key does what it does in any text box
  refused,      // dropped with a beep
};

// A character key (Backspace or a digit; any other is refused).
MaskKeyResult DateMaskKeyPress(MaskedField& field, int character, std::string_view mask = kBlankDateMask);
// A navigation key (arrows and Delete; any other passes).
MaskKeyResult DateMaskKeyDown(MaskedField& field, int key, std::string_view mask = kBlankDateMask);

}  // namespace brenvox::nerbal
