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
inline constexpr int kDelete = 46;
inline constexpr int k0 = 48;  // digits 48..57
inline constexpr int kA = 65;  // letters 65..90
inline constexpr int kNumpad0 = 96;
inline constexpr int kF1 = 112;  // F1..F12 are 112..123
inline constexpr int kF10 = 121;
inline constexpr int kNumLock = 144;
inline constexpr int kMinus = 189;
inline constexpr int kPeriod = 190;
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

enum class MouseButton { none = 0, left = 1, right = 2, middle = 4 };

}  // namespace brenvox::forms
