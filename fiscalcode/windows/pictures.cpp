/*
 * Draws the program's pictures in code, at fixed coordinates, instead of loading image files.
 * Bitmaps and icons are picked by number, and an unknown number gives nullptr, so callers have to
 * check the result. The button strip comes from one glyph routine run for each button in each
 * state; its glyphs scale with the requested size, while the other pictures have fixed dimensions.
 * A successful request builds a new picture and hands it out as shared and read-only; nothing is
 * cached here.
 */
#include "fiscalcode/windows/pictures.h"

namespace brenvox::nerbal {

namespace {

using forms::Canvas;
using forms::Font;
using forms::Picture;
using forms::Rgb;
namespace colors = forms::colors;

constexpr Rgb kCardBlue{200, 220, 240};
constexpr Rgb kCardBand{40, 80, 160};
constexpr Rgb kSplashBlue{0, 0, 128};
constexpr Rgb kProgramGreen{0, 123, 0};

std::shared_ptr<const Picture> card_image() {
  auto picture = std::make_shared<Picture>(340, 215);
  Canvas& c = picture->drawing();
  c.fill_rect({0, 0, 340, 215}, kCardBlue);
  c.fill_rect({0, 0, 340, 34}, kCardBand);
  c.text(12, 8, "TESSERA DEL CODICE FISCALE", Font{"Arial", 12, true}, colors::kWhite);
  // Coordinates start at 0, so 214 and 339 are the last row and column of the 340 by 215 card:
  // these lines darken its bottom and right edges.
  c.line(0, 214, 339, 214, colors::kDarkGray);
  c.line(339, 0, 339, 214, colors::kDarkGray);
  return picture;
}

std::shared_ptr<const Picture> splash_image() {
  auto picture = std::make_shared<Picture>(362, 239);
  Canvas& c = picture->drawing();
  // Eight bands of 30 pixels reach 240, enough to cover the height of 239. The blue rises by 16 a
  // band, from 64 at the top to 176 at the bottom, which still fits in a byte.
  for (int band = 0; band < 8; ++band) {
    const std::uint8_t level = std::uint8_t(64 + band * 16);
    c.fill_rect({0, band * 30, 362, 30}, Rgb{0, 0, level});
  }
  return picture;
}

std::shared_ptr<const Picture> program_picture() {
  auto picture = std::make_shared<Picture>(64, 64);
  Canvas& c = picture->drawing();
  c.fill_rect({0, 0, 64, 64}, colors::kWhite);
  c.fill_rect({8, 16, 48, 32}, kCardBlue);
  c.fill_rect({8, 16, 48, 8}, kCardBand);
  c.text(12, 28, "CF", Font{"Arial", 14, true}, kSplashBlue);
  return picture;
}

// One glyph per command: a page, a magnifier, a drawer, a printer, an "i", a door.
void draw_glyph(Canvas& c, int button, int x, int y, int size, bool hot, bool disabled) {
  const Rgb ink = disabled ? colors::kDarkGray : colors::kBlack;
  const Rgb paper = disabled ? colors::kLightGray : colors::kWhite;
  // The margin is a fifth of the size, rounded down, and s is the width left between two margins:
  // at 25 pixels m is 5 and s is 15. Offsets such as s - 6 are fixed, so very small sizes leave
  // them nothing to draw.
  const int m = size / 5;
  const int s = size - 2 * m;
  if (hot && !disabled) c.fill_rect({x, y, size, size}, colors::kWhite);
  switch (button) {
    case 0:  // a new page
      c.fill_rect({x + m, y + m / 2, s, size - m}, paper);
      c.line(x + m, y + m / 2, x + m + s, y + m / 2, ink);
      c.line(x + m + s, y + m / 2, x + m + s, y + size - m / 2, ink);
      c.line(x + m, y + m / 2, x + m, y + size - m / 2, ink);
      c.line(x + m, y + size - m / 2, x + m + s, y + size - m / 2, ink);
      break;
    case 1:  // a magnifier
      c.fill_rect({x + m, y + m, s * 2 / 3, s * 2 / 3}, paper);
      // At 25 pixels the lens spans 5 to 15 within its cell and the handle runs on from 15 to 23.
      c.line(x + m + s * 2 / 3, y + m + s * 2 / 3, x + size - m / 2, y + size - m / 2, ink);
      break;
    case 2:  // a drawer
      c.fill_rect({x + m, y + m, s, s}, colors::kDarkGray);
      c.fill_rect({x + m + 2, y + size / 2 - 1, s - 4, 3}, paper);
      break;
    case 3:  // a printer
      c.fill_rect({x + m, y + size / 3, s, s / 2}, colors::kDarkGray);
      c.fill_rect({x + m + 3, y + m / 2, s - 6, size / 3}, paper);
      break;
    case 4:  // information
      c.fill_rect({x + size / 2 - 2, y + m, 4, 4}, ink);
      c.fill_rect({x + size / 2 - 2, y + m + 6, 4, s - 6}, ink);
      break;
    default:  // a door
      c.fill_rect({x + m, y + m / 2, s, size - m}, colors::kDarkGray);
      c.fill_rect({x + m + s - 5, y + size / 2, 2, 2}, paper);
      break;
  }
}

}  // namespace

std::shared_ptr<const Picture> ProgramBitmap(int number) {
  switch (number) {
    case kCardBitmap: return card_image();
    case kSplashBitmap: return splash_image();
    case kProgramPicture: return program_picture();
    default: return nullptr;
  }
}

std::shared_ptr<const Picture> ProgramIcon(int number) {
  constexpr int kIconSize = 16;
  // Other numbers leave here, so the else branch below can only mean icon 2.
  if (number != 1 && number != 2) return nullptr;
  auto picture = std::make_shared<Picture>(kIconSize, kIconSize);
  Canvas& c = picture->drawing();
  if (number == 1) {
    c.fill_rect({1, 3, 14, 10}, kCardBlue);
    c.fill_rect({1, 3, 14, 3}, kCardBand);
  } else {
    c.fill_rect({2, 2, 12, 12}, colors::kWhite);
    c.fill_rect({2, 2, 12, 3}, colors::kRed);
    c.text(4, 5, "1", Font{"Arial", 6, true}, kProgramGreen);
  }
  return picture;
}

std::shared_ptr<const Picture> ButtonStrip(int size) {
  constexpr int kButtons = 6;
  auto picture = std::make_shared<Picture>(kButtons * size, 3 * size);
  Canvas& c = picture->drawing();
  c.fill_rect({0, 0, kButtons * size, 3 * size}, colors::kLightGray);
  // The row selects the state and the column the button: at size 25, button 3 under the pointer
  // starts at x 75, y 25.
  for (int row = 0; row < 3; ++row) {
    for (int b = 0; b < kButtons; ++b) draw_glyph(c, b, b * size, row * size, size, row == 1, row == 2);
  }
  return picture;
}

}  // namespace brenvox::nerbal
