// The system's virtual-key codes, shift masks and mouse buttons: the one
// vocabulary of keyboard and mouse events in the models, the headless driver
// and the Qt backend.
#pragma once

namespace brenvox::forms {

namespace vk {
inline constexpr int kBack = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kMenu = 18;  // Alt
inline constexpr int kCapital = 20;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPrior = 33;
inline constexpr int kNext = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int k0 = 48;  // digits 48..57
inline constexpr int kA = 65;  // letters 65..90
inline constexpr int kNumpad0 = 96;
inline constexpr int kMultiply = 106;  // the keypad's operators and point
inline constexpr int kAdd = 107;
inline constexpr int kSubtract = 109;
inline constexpr int kDecimal = 110;
inline constexpr int kDivide = 111;
inline constexpr int kF1 = 112;  // F1..F12 are 112..123
inline constexpr int kF10 = 121;
inline constexpr int kNumLock = 144;
inline constexpr int kOem1 = 186;  // ";" ":"
inline constexpr int kOemPlus = 187;  // "=" "+"
inline constexpr int kOemComma = 188;
inline constexpr int kMinus = 189;
inline constexpr int kPeriod = 190;
inline constexpr int kOem2 = 191;  // "/" "?"
inline constexpr int kOem3 = 192;  // "`" "~"
inline constexpr int kOem4 = 219;  // "[" "{"
inline constexpr int kOem5 = 220;  // "\" "|"
inline constexpr int kOem6 = 221;  // "]" "}"
inline constexpr int kOem7 = 222;  // "'" '"'
inline constexpr int kOem8 = 223;  // every other character key
inline constexpr int kOem102 = 226;  // the key beside the left Shift
}  // namespace vk

// Characters that key presses carry as codes of their own.
namespace ch {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kLineFeed = 10;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
}  // namespace ch

// Shift state masks, combined.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// The key and shift state that type a character. Every printable character
// has one, so the filters of typed keys judge every character: letters,
// digits, blank, minus, full stop and "<" ">" their own keys, the other
// signs the keys of a US keyboard, and shifted digit signs and accented
// letters a key that is no digit and no letter.
struct KeyStroke {
  int key = 0;
  int shift = 0;
};
KeyStroke key_of_character(unsigned char character);

enum class MouseButton { none = 0, left = 1, right = 2, middle = 4 };

}  // namespace brenvox::forms
