// Sizes, places and colours of the models. Form and control geometry is in
// twips (1440 an inch); drawing surfaces work in pixels.
#pragma once

#include <cstdint>

namespace brenvox::forms {

// The headless backend's screen and the Qt backend at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

constexpr int twips_to_pixels(int twips) { return twips / kTwipsPerPixel; }
constexpr int pixels_to_twips(int pixels) { return pixels * kTwipsPerPixel; }

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int right() const { return left + width; }
  constexpr int bottom() const { return top + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colors {
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightGray{192, 192, 192};
inline constexpr Rgb kDarkGray{128, 128, 128};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kRed{255, 0, 0};
}  // namespace colors

// The desktop's three-dimensional colours, which can change while a program
// runs; the backend reports them.
struct SystemColors {
  Rgb button_face = colors::kLightGray;
  Rgb button_shadow = colors::kDarkGray;
  Rgb button_highlight = colors::kWhite;
  Rgb button_text = colors::kBlack;
  friend bool operator==(const SystemColors&, const SystemColors&) = default;
};

}  // namespace brenvox::forms
