/*
 * Draws the three pictures of the window in code, on canvases of one common size. The two program
 * logos share one helper and differ in name and band colour, while the maker's mark has its own
 * layout. Each call builds a new picture.
 */
#include "launcher/window/logos.h"

namespace brenvox::gavrotti {

namespace {

using forms::Font;
using forms::Picture;
using forms::Rgb;
namespace colors = forms::colors;

constexpr int kWidth = 160;
constexpr int kHeight = 80;
constexpr Rgb kWaterBlue{0, 90, 170};
constexpr Rgb kWaterGreen{0, 130, 90};

// The program's name on a band of its colour.
std::shared_ptr<const Picture> logo(const char* name, Rgb band) {
  auto picture = std::make_shared<Picture>(kWidth, kHeight);
  forms::Canvas& c = picture->drawing();
  c.fill_rect({0, 0, kWidth, kHeight}, colors::kWhite);
  // The band covers heights 20 to 60 of 80, leaving equal white strips above and below. It must
  // follow the white fill, which would cover it.
  c.fill_rect({0, 20, kWidth, 40}, band);
  c.text(12, 28, name, Font{"Arial", 16, true}, colors::kWhite);
  return picture;
}

}  // namespace

std::shared_ptr<const Picture> main_program_logo() { return logo("Tavrel", kWaterBlue); }

std::shared_ptr<const Picture> sibling_program_logo() { return logo("Morvil", kWaterGreen); }

std::shared_ptr<const Picture> maker_mark() {
  auto picture = std::make_shared<Picture>(kWidth, kHeight);
  forms::Canvas& c = picture->drawing();
  c.fill_rect({0, 0, kWidth, kHeight}, colors::kWhite);
  // Centred across the width: (160 - 48) / 2 = 56. It ends at height 56, just above the text at
  // 60.
  c.fill_rect({56, 8, 48, 48}, kWaterBlue);
  c.text(36, 60, "Download center", Font{"Arial", 8, false}, kWaterBlue);
  return picture;
}

}  // namespace brenvox::gavrotti
