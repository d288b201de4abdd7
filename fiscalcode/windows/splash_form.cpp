#include "fiscalcode/windows/splash_form.h"

#include "fiscalcode/version.h"
#include "fiscalcode/windows/pictures.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr Rect kSplashBounds{0, 0, 5430, 3585};
constexpr Rect kBarBounds{750, 2400, 3930, 270};
constexpr Rgb kBarForeground{0, 0, 128};
constexpr Rgb kYearGreen{0, 123, 0};
constexpr int kShadowOffset = 30;

}  // namespace

SplashForm::SplashForm(Application& app, int year)
    : Form(app, "Splash"),
      progress_bar(add<PictureBox>("picScor")),
      year_label(add<Label>("lblAnno")),
      scale_width_(kBarBounds.width) {
  set_border(BorderStyle::fixed_single);
  set_control_box(false);
  set_min_button(false);
  set_max_button(false);
  set_centered(true);
  move(kSplashBounds);

  if (auto background = ProgramBitmap(kSplashBitmap)) {
    canvas().picture(background, {0, 0, background->width(), background->height()}, 0, 0);
  }

  const Font title_font{"MS Sans Serif", 18, true};
  auto& shadow = add<Label>("lblTitolo", 0);
  shadow.set_caption("Codice Fiscale");
  shadow.set_font(title_font);
  shadow.set_transparent(true);
  shadow.move({600, 300, 4200, 500});
  auto& title = add<Label>("lblTitolo", 1);
  title.set_caption("Codice Fiscale");
  title.set_font(title_font);
  title.set_fore_color(colors::kYellow);
  title.set_transparent(true);
  title.move({600 + kShadowOffset, 300 - kShadowOffset, 4200, 500});

  auto& version = add<Label>("lblVersione");
  version.set_caption("Versione " + FullVersion());
  version.set_fore_color(colors::kWhite);
  version.set_transparent(true);
  version.set_alignment(Alignment::center);
  version.move({600, 900, 4200, 255});

  auto& loading = add<Label>("lblCarico");
  loading.set_caption("Carico dati degli oltre 8.000 comuni italiani.");
  loading.set_fore_color(colors::kWhite);
  loading.set_transparent(true);
  loading.set_alignment(Alignment::center);
  loading.move({600, 2050, 4200, 255});

  progress_bar.move(kBarBounds);
  progress_bar.set_back_color(colors::kYellow);
  progress_bar.set_fore_color(kBarForeground);
  auto& zero = add<Label>("lblZero");
  zero.set_caption("0%");
  zero.set_transparent(true);
  zero.set_fore_color(colors::kWhite);
  zero.move({kBarBounds.left - 400, kBarBounds.top, 360, 255});
  auto& hundred = add<Label>("lblCento");
  hundred.set_caption("100%");
  hundred.set_transparent(true);
  hundred.set_fore_color(colors::kWhite);
  hundred.move({kBarBounds.right() + 60, kBarBounds.top, 480, 255});

  year_label.set_caption(std::to_string(year));
  year_label.set_fore_color(kYearGreen);
  year_label.set_font(Font{"Arial", 9.75f, true});
  year_label.set_transparent(true);
  year_label.move({4400, 3000, 700, 255});
}

void SplashForm::draw_progress(int maximum, int value, const std::string& caption) {
  if (value > maximum) return;
  if (value > scale_width_) value = scale_width_;
  scale_width_ = maximum;
  drawn_value_ = value;
  Canvas& canvas = progress_bar.canvas();
  const int width = progress_bar.pixel_width();
  const int height = progress_bar.pixel_height();
  const Font font = progress_bar.font();
  const TextMetrics& metrics = app().metrics();
  canvas.clear();
  canvas.fill_rect({0, 0, width, height}, progress_bar.back_color());
  canvas.text((width - metrics.text_width(caption, font)) / 2,
              (height - metrics.text_height(font)) / 2, caption, font, colors::kBlack);
  // The bar inverts the caption where it covers it.
  const int filled = maximum > 0 ? width * value / maximum : 0;
  canvas.invert_rect({0, 0, filled, height});
  progress_bar.repaint();
  app().do_events();
}

}  // namespace brenvox::nerbal
